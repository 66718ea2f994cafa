/*
 * Gives a running operation its report text, stop request and yes/no question over one User_Io. A
 * stop is sticky: Poll and Ask set aborted_ and only Clear_Abort resets it, so callers can still
 * tell a stop from an error afterwards.
 */
#include "protect/op_context.h"

#include <cstdarg>
#include <cstdio>

void Op_Context::Print(const char* format, ...) {
  if (!io_.messages) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  io_.messages->Put(text);
}

bool Op_Context::Poll() {
  if (!aborted_ && io_.abort && io_.abort->Stop_Requested()) aborted_ = true;
  return aborted_;
}

int Op_Context::Ask() {
  int16_t answer = 0;
  if (!io_.question || io_.question->Ask_YesNo(&answer) != 0) {
    aborted_ = true;
    return -1;
  }
  return answer ? 1 : 0;
}

std::string Shorten_Path(const std::string& path, size_t room) {
  if (path.size() <= room || room < 5) return path;
  // With room 10, the 4 characters of the prefix leave the last 6 of the path.
  return "...\\" + path.substr(path.size() - (room - 4));
}

std::string Join_Dos_Path(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '\\') return dir + name;
  return dir + "\\" + name;
}
