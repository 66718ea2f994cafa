// installer: unpacks the KORVA distribution and adds it to AUTOEXEC.BAT.
#include <cstdio>
#include <string>

#include "install/restart.h"
#include "installer/host_services.h"
#include "installer/inst_flow.h"
#include "platform/dos/dos_program.h"
#include "platform/term/signals.h"
#include "ui/abort.h"

int main() {
  Sig_ForbidCoreDumps();
  std::string dir;
  std::string message;
  if (Dos_InitInProgramDir(&dir, &message) != 0) {
    fprintf(stderr, "installer: %s\n", message.c_str());
    return 1;
  }
  bool restart = false;
  int code = Dos_RunFullScreen("installer", [&restart](const char* prog_path) {
    // A break (Ctrl-C, hang-up) leaves the forms as Esc does.
    Sig_InstallBreak(+[] { Break_Flag = 1; });
    Break_Installed = 1;
    return Inst_Main(Inst_HostServices(), prog_path, &restart);
  });
  if (restart) {
    // The DOS machine is the suite's environment: it restarts with the next
    // program started, unless a restart command is configured.
    int status = Inst_Reboot([] { return Break_Flag != 0; });
    if (status < 0) {
      if (status == -2) fputs("installer: the restart was stopped\n", stderr);
      puts("The new settings apply to the programs of the suite started from now on.");
    } else if (status != 0) {
      fprintf(stderr, "installer: DOS_RESTART_COMMAND ended with status %d\n", status);
      code = 1;
    }
  }
  return code & 0xFF;
}
