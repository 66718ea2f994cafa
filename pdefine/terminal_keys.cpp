#include "pdefine/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "pdefine/tty_mode.h"

namespace {

constexpr int kEsc = 27;
constexpr int kCtrlC = 3;

}  // namespace

int Pd_FoldTerminalKey(const Pd_ByteReader& read, std::deque<int>* pending) {
  int first;
  if (!pending->empty()) {
    first = pending->front();
    pending->pop_front();
  } else {
    first = read(-1);
  }
  if (first == 0x7F) return 8;
  if (first != kEsc) return first;
  int second = read(PD_ESC_WAIT_MS);
  if (second < 0) return kEsc;
  if (second == 'O') {
    int third = read(PD_ESC_WAIT_MS);
    if (third < 0) return 0;
    return third == 'M' ? 13 : 0;
  }
  if (second == '[') {
    // Parameters and intermediates up to the final byte 40h..7Eh.
    for (int b = read(PD_ESC_WAIT_MS); b >= 0; b = read(PD_ESC_WAIT_MS))
      if (b >= 0x40 && b <= 0x7E) break;
    return 0;
  }
  pending->push_back(second);
  return kEsc;
}

int Pd_FdKeys::ReadByte(int timeout_ms) {
  for (;;) {
    if (Pd_TakeInterrupt()) return kCtrlC;
    if (timeout_ms >= 0) {
      pollfd p{fd_, POLLIN, 0};
      int ready = poll(&p, 1, timeout_ms);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return -1;
    }
    unsigned char byte;
    ssize_t n = read(fd_, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

int Pd_FdKeys::Next() {
  if (!terminal_) return ReadByte(-1);
  return Pd_FoldTerminalKey([this](int timeout_ms) { return ReadByte(timeout_ms); }, &pending_);
}

void Pd_StdOutput::Write(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void Pd_StdOutput::Flush() {
  std::fflush(stdout);
}
