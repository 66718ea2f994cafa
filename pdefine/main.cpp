/*
 * Prepares the DOS layer, signals and terminal, runs the dialogue and returns its status to the
 * system.
 */
#include <unistd.h>

#include <cstdio>
#include <string>

#include "pdefine/console.h"
#include "pdefine/dialogue.h"
#include "pdefine/file_access.h"
#include "pdefine/terminal_keys.h"
#include "pdefine/tty_mode.h"
#include "platform/dos/dos_program.h"
#include "platform/term/signals.h"

namespace {

std::string ProgramDirectory() {
  std::string path = Dos_ProgramHostFile();
  if (path.empty()) return ".";
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For a program in the root the part before the slash is empty, so the slash itself is returned.
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int main() {
  Sig_ForbidCoreDumps();
  std::string message;
  if (!Pd_FilesInit(ProgramDirectory(), &message)) {
    if (message.empty() || message.back() != '\n') message += '\n';
    std::fputs(message.c_str(), stderr);
    return 1;
  }

  Pd_InstallSignals();
  bool terminal = Pd_TtyRawBegin(STDIN_FILENO);
  Pd_FdKeys keys(STDIN_FILENO, terminal);
  Pd_StdOutput out;
  Pd_Console console{&keys, &out, isatty(STDOUT_FILENO) == 1};

  int status = Pd_Run(console, Pd_OpenFile);
  // Pd_Run turns ProgramExit into a status, so those exits also come through here and end raw mode
  // before the message is printed.
  Pd_TtyRawEnd();
  if (console.input_ended) std::fputs("pdefine: input ended before the dialogue did\n", stderr);
  return status;
}
