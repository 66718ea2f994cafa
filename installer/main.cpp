// installer: unpacks the KORVA distribution and adds it to AUTOEXEC.BAT.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "install/restart.h"
#include "installer/host_services.h"
#include "installer/inst_flow.h"
#include "platform/bios/bios.h"
#include "platform/dos/dos_stream.h"
#include "platform/term/program_exit.h"
#include "platform/term/real_terminal.h"
#include "platform/term/signals.h"
#include "ui/abort.h"

namespace {

std::string Executable_Path() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace

int main() {
  Sig_ForbidCoreDumps();
  std::string exe = Executable_Path();
  std::string dir = exe.substr(0, exe.rfind('/') + 1);
  std::string message;
  if (Dos_Init(dir.empty() ? "/" : dir, &message) != 0) {
    fprintf(stderr, "installer: %s\n", message.c_str());
    return 1;
  }
  std::string prog_path;
  if (!Dos_FromHostPath(exe, &prog_path)) {
    fprintf(stderr, "installer: cannot find the program's own directory on a drive\n");
    return 1;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    fprintf(stderr, "installer: needs a terminal (standard input and output)\n");
    return 1;
  }

  RealTerminal term;
  Bios_Attach(&term);
  Sig_InstallEmergencyRestore(RealTerminal_EmergencyRestore);
  // A break (Ctrl-C, hang-up) leaves the forms as Esc does.
  Sig_InstallBreak(+[] { Break_Flag = 1; });
  Break_Installed = 1;
  bool restart = false;
  int code = 0;
  try {
    code = Inst_Main(Inst_HostServices(), prog_path.c_str(), &restart);
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  Bios_Stop();
  if (restart) {
    // The DOS machine is the suite's environment: it restarts with the next
    // program started, unless a restart command is configured.
    int status = Inst_Reboot();
    if (status < 0) {
      puts("The new settings apply to the programs of the suite started from now on.");
    } else if (status != 0) {
      fprintf(stderr, "installer: DOS_RESTART_COMMAND ended with status %d\n", status);
      code = 1;
    }
  }
  return code & 0xFF;
}
