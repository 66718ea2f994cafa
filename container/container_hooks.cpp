/*
 * Sends formatted text to a hook; without one, console text goes to stdout and message text is
 * dropped unformatted. The current directory comes from its hook or else from Cur_Path.
 */
#include "container/container_hooks.h"

#include <cstdarg>

#include "tree/tree_paths.h"

CFS_Hook_Table CFS_Hooks;

namespace {

void Send(void (*hook)(const char*), bool to_stdout, const char* format, va_list args) {
  if (!hook && !to_stdout) return;
  char text[1024];
  // Longer text is cut to 1023 characters.
  vsnprintf(text, sizeof text, format, args);
  if (hook)
    hook(text);
  else
    fputs(text, stdout);
}

}  // namespace

void CFS_Console(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Send(CFS_Hooks.console, true, format, args);
  va_end(args);
}

void CFS_Message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Send(CFS_Hooks.message, false, format, args);
  va_end(args);
}

const char* CFS_Current_Dir() {
  if (CFS_Hooks.current_dir) return CFS_Hooks.current_dir();
  return Cur_Path;
}
