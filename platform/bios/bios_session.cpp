/*
 * Attaches the terminal before the body runs and stops it afterwards; a ProgramExit thrown inside
 * the body is turned into its exit code on the way.
 */
#include "platform/bios/bios_session.h"

#include <unistd.h>

#include <cstdio>

#include "platform/bios/bios.h"
#include "platform/term/program_exit.h"
#include "platform/term/real_terminal.h"
#include "platform/term/signals.h"

int Bios_RunOnTerminal(const char* program, const std::function<int()>& body) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    fprintf(stderr, "%s: needs a terminal (standard input and output)\n", program);
    return 1;
  }
  RealTerminal term;
  Bios_Attach(&term);
  Sig_InstallEmergencyRestore(RealTerminal_EmergencyRestore);
  int code = 0;
  try {
    code = body();
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  Bios_Stop();
  // Keeps the low byte: 256 becomes 0 and -1 becomes 255.
  return code & 0xFF;
}
