/*
 * Turns bytes from a descriptor into single keys. Next hands a terminal's bytes to the folding
 * function, which calls back into ReadByte with a timeout and keeps a byte read too far in
 * pending_; other input skips the folding.
 */
#include "pdefine/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "pdefine/tty_mode.h"
#include "platform/term/key_decoder.h"

namespace {

constexpr int kEsc = 27;
constexpr int kCtrlC = 3;

}  // namespace

int Pd_FoldTerminalKey(const Pd_ByteReader& read, std::deque<int>* pending, int esc_wait_ms) {
  int first;
  if (!pending->empty()) {
    first = pending->front();
    pending->pop_front();
  } else {
    first = read(-1);
  }
  if (first == 0x7F) return 8;
  if (first != kEsc) return first;
  int second = read(esc_wait_ms);
  if (second < 0) return kEsc;
  if (second == 'O') {
    int third = read(esc_wait_ms);
    if (third < 0) return 0;
    return third == 'M' ? 13 : 0;
  }
  if (second == '[') {
    // Parameters and intermediates up to the final byte 40h..7Eh.
    for (int b = read(esc_wait_ms); b >= 0; b = read(esc_wait_ms))
      if (b >= 0x40 && b <= 0x7E) break;
    return 0;
  }
  // Esc followed quickly by a gives 27 now and a on the next call. A second Esc kept here can
  // still start a sequence, as it goes through the same tests when taken out.
  pending->push_back(second);
  return kEsc;
}

Pd_FdKeys::Pd_FdKeys(int fd, bool terminal)
    : fd_(fd),
      terminal_(terminal),
      esc_wait_ms_(static_cast<int>(EscDelay_FromEnv(std::getenv("ESCDELAY")))) {}

int Pd_FdKeys::ReadByte(int timeout_ms) {
  for (;;) {
    // Checked on every turn, so a read or poll cut short by SIGINT comes back here and returns 3.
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
    // End of input and read errors give -1, just as a timeout does.
    return -1;
  }
}

int Pd_FdKeys::Next() {
  if (!terminal_) return ReadByte(-1);
  return Pd_FoldTerminalKey([this](int timeout_ms) { return ReadByte(timeout_ms); }, &pending_,
                            esc_wait_ms_);
}

void Pd_StdOutput::Write(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void Pd_StdOutput::Flush() {
  std::fflush(stdout);
}
