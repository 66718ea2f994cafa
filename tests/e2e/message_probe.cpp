// Runs the message window in the real terminal, for the end-to-end walk: a
// long report that scrolls, a report stopped with Esc, and one ended by a
// break, which the menus' sink writes; prints Esc_Request at the end.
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
#include "ui/message_window.h"
#include "ui/screen_file.h"

namespace {

// Reports until the user stops it (or a minute has passed).
void Work_Until_Stopped(User_Io& io) {
  User_Abort = 0;
  for (int chunk = 1; chunk <= 600; ++chunk) {
    if (io.abort->Stop_Requested()) {
      Sink_Printf(io.messages, "User Aborted...\n");
      return;
    }
    Sink_Printf(io.messages, "Protecting chunk %d. Done.\n", chunk);
    Bios_Service(100);
  }
}

void Walk() {
  Window saved = nullptr;
  if (!Msg_Open(&saved, "Protect Directory (C:\\WORK\\*.*)")) return;
  for (int i = 1; i <= 12; ++i) Msg_Print("Protecting C:\\WORK\\FILE%02d.TXT. Done.\n", i);
  Msg_Print("%s|\n", std::string(80, '=').c_str());
  Msg_Close(saved);

  for (const char* title :
       {"Protect File (C:\\WORK\\ESC.TXT)", "Unprotect (C:\\WORK\\BREAK.CLF)"}) {
    Menu_User_Io menu;
    if (!menu.window().Open(title)) return;
    Work_Until_Stopped(menu.io());
    menu.window().Close();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Sig_ForbidCoreDumps();
  std::string message, screens;
  std::string dir = argv[1];
  if (Dos_Init(dir, &message) != 0 || !Dos_FromHostPath(dir + "cfs_c.nvw", &screens)) return 2;
  RealTerminal term;
  Bios_Attach(&term);
  Sig_InstallEmergencyRestore(RealTerminal_EmergencyRestore);
  Sig_InstallBreak(+[] { Break_Flag = 1; });
  Break_Installed = 1;
  memcpy(Attr_Table, Color_Attrs, sizeof Attr_Table);
  if (!Bios_Start() || !NVW_ReadScreens(screens.c_str(), &NVW_Table)) return 2;
  try {
    Walk();
  } catch (const ProgramExit& e) {
    Bios_Stop();
    return e.code;
  }
  Bios_Stop();
  printf("ESC_REQUEST=%d BREAK=%d\n", Esc_Request, static_cast<int>(Break_Flag));
  return 0;
}
