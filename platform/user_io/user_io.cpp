#include "platform/user_io/user_io.h"

#include <cstdarg>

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
  if (!stream_) return false;
  // Read straight into the caller's (guarded) buffer. A line too long for
  // a password is no password: cutting it would give another one.
  int length = 0, c;
  bool too_long = false;
  while ((c = getc(stream_)) != EOF && c != '\n') {
    if (length < kPassSize - 1)
      buffer[length++] = static_cast<char>(c);
    else if (c != '\r')
      too_long = true;
  }
  if (length > 0 && buffer[length - 1] == '\r') buffer[--length] = '\0';
  if (too_long) {
    for (int i = 0; i < kPassSize; ++i) buffer[i] = '\0';
    return false;
  }
  return length > 0;
}
