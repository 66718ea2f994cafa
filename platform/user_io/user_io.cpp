#include "platform/user_io/user_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

void Sink_Printf(Message_Sink* sink, const char* format, ...) {
  if (!sink) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  sink->Put(text);
}

void Stream_Sink::Put(const char* text) {
  if (stream_) fputs(text, stream_);
}

bool Stream_Password::Get_Password(char* buffer, const char*) {
  last_ = Read_Line(buffer);
  if (last_ != Pass_Line::kOk) explicit_bzero(buffer, kPassSize);
  return last_ == Pass_Line::kOk;
}

Pass_Line Stream_Password::Read_Line(char* buffer) {
  if (fd_ < 0) return Pass_Line::kError;
  // Bytes past the password's room go one at a time through spill, which
  // is wiped: only their count matters.
  constexpr int kRoom = kPassSize - 1;
  int count = 0;
  char spill = 0;
  char last = 0;
  Pass_Line result = Pass_Line::kNoLineEnd;
  while (count < kPassLineLimit) {
    // Waited for in steps, so that a break is seen however the descriptor
    // was opened; a ready descriptor does not wait, and is asked about
    // only now and then (a slow trickle of bytes).
    struct pollfd p = {fd_, POLLIN, 0};
    int ready = poll(&p, 1, 100);
    bool ask = ready <= 0 || count % 64 == 63;
    if (ask && abort_ && abort_->Stop_Requested()) {
      result = Pass_Line::kStopped;
      break;
    }
    if (ready < 0 && errno != EINTR) {
      error_ = errno;
      result = Pass_Line::kError;
      break;
    }
    if (ready <= 0) continue;
    char* slot = count < kRoom ? buffer + count : &spill;
    ssize_t n = read(fd_, slot, 1);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n < 0) {
      error_ = errno;
      result = Pass_Line::kError;
      break;
    }
    if (n == 0 || *slot == '\n') {
      *slot = '\0';
      result = Pass_Line::kOk;
      break;
    }
    last = *slot;
    ++count;
  }
  if (result == Pass_Line::kOk && count > 0 && last == '\r') --count;
  explicit_bzero(&spill, 1);
  explicit_bzero(&last, 1);
  buffer[count < kRoom ? count : kRoom] = '\0';
  if (result != Pass_Line::kOk) return result;
  if (count == 0) return Pass_Line::kEmpty;
  return count > kRoom ? Pass_Line::kTooLong : Pass_Line::kOk;
}
