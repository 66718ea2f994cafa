// Runs the container-name and password panels in the real terminal, for the
// end-to-end walk: prints what they returned once the terminal is given back.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "frame/attributes.h"
#include "platform/bios/bios.h"
#include "platform/dos/dos_stream.h"
#include "platform/term/program_exit.h"
#include "platform/term/real_terminal.h"
#include "platform/term/signals.h"
#include "ui/abort.h"
#include "ui/display.h"
#include "ui/entry_panels.h"
#include "ui/screen_file.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Sig_ForbidCoreDumps();
  std::string message, screens;
  std::string dir = argv[1];
  // The argument is joined to the file name as it stands, so it must end with a slash. Dos_Init
  // comes first because the host path is turned into a DOS path on the drives it sets up.
  if (Dos_Init(dir, &message) != 0 || !Dos_FromHostPath(dir + "cfs_c.nvw", &screens)) return 2;
  RealTerminal term;
  Bios_Attach(&term);
  Sig_InstallEmergencyRestore(RealTerminal_EmergencyRestore);
  Sig_InstallBreak(+[] { Break_Flag = 1; });
  Break_Installed = 1;
  memcpy(Attr_Table, Color_Attrs, sizeof Attr_Table);
  if (!Bios_Start() || !NVW_ReadScreens(screens.c_str(), &NVW_Table)) return 2;
  char name[10] = "        ";
  char pass[33] = {};
  bool named = false, passed = false;
  try {
    named = Get_Name(name, -1, -1);
    // The password panel runs whatever Get_Name returned, so one run reports on both.
    passed = Get_Pass(pass, "Enter Password to protect CLF", -1, -1);
  } catch (const ProgramExit& e) {
    // A ProgramExit skips the result lines, but the terminal still has to be given back before the
    // process ends.
    Bios_Stop();
    return e.code;
  }
  Bios_Stop();
  printf("NAME=%s\n", named ? name : "(none)");
  // Just the length is printed, so the typed password never reaches standard output.
  printf("PASS-LENGTH=%zu\n", passed ? strlen(pass) : 0);
  return 0;
}
