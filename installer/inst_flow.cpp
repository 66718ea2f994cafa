/*
 * Leads the user from the main form through the unpacking, the AUTOEXEC.BAT edit and the restart
 * question to the closing pause. The work is done by the services passed in, while the forms are
 * shared globals tied to the buffers of Inst_Main. Each way out runs Inst_Cleanup once, and the
 * restart itself is left to the caller.
 */
#include "installer/inst_flow.h"

#include <cctype>
#include <cstring>
#include <string>

#include "install/unpack.h"
#include "installer/drive_check.h"
#include "installer/inst_screens.h"
#include "platform/bios/bios.h"
#include "platform/bios/video.h"
#include "ui/abort.h"

namespace {

constexpr const char* kContinue = "Press any key to continue";
constexpr const char* kReturnToDos = " Press any key to return to DOS";

// The null message line keeps the search for a ready drive silent; the forms are not built yet.
std::string Default_Target(const Inst_Services& services) {
  return services.default_target(
      [](char letter) { return Inst_Check_Drive(letter, nullptr) == 1; });
}

// size leaves out the end null, so the buffer needs size + 1 bytes.
void Copy_Into(char* buffer, size_t size, const std::string& text) {
  size_t n = text.size() < size ? text.size() : size;
  memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

bool Yes(const char* answer) {
  return answer[0] == 'Y' || answer[0] == 'y';
}

// The end; false when Esc or a break came during the pause.
bool Complete() {
  Form_MsgShow(Msg_Line, "Installation is complete");
  // Another key just ends the pause early; Esc or a break also cancels the restart.
  bool stopped = Inst_Is_Esc(Inst_Pause(2)) || Break_Flag;
  Inst_Cleanup();
  return !stopped;
}

// Runs a question form over the main form: 1 yes, 0 no, -1 Esc.
int Ask(Form* form, char* answer) {
  // Both questions share one buffer, so the default is set again before each.
  Copy_Into(answer, 1, "Y");
  Form_Display(form);
  int result = Form_Run(form);
  Form_Remove(form);
  if (result == kFormEsc) return -1;
  return Yes(answer) ? 1 : 0;
}

}  // namespace

int Inst_Main(const Inst_Services& services, const char* prog_path, bool* restart) {
  *restart = false;
  Bios_Start();
  Video_Clear();

  char source[kSourceSize + 1] = "A:";
  char target[kTargetSize + 1] = "";
  char answer[2] = "Y";
  // The drive the installer was started from is proposed: "b:\X.EXE" gives "B:". Without a leading
  // letter "A:" stays.
  if (prog_path && std::isalpha(static_cast<unsigned char>(prog_path[0])))
    source[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(prog_path[0])));
  Copy_Into(target, kTargetSize, Default_Target(services));

  Inst_BuildForms(source, target, answer);
  Form_Display(Main_Form);
  if (Form_Run(Main_Form) == kFormEsc) {
    Inst_Cleanup();
    return 0;
  }

  // Lives across the passes of the loop: the first may set it, and the pass for the second disk
  // clears it and ends the loop.
  bool disk2_pending = false;
  for (;;) {
    Form_MsgShow(Msg_Line, "Unpacking the files...");
    Bios_Refresh();  // on the screen before the archiver takes its time
    Inst_UnpackResult result = services.unpack(source, target, &disk2_pending);
    // A warning, not an end: the installation goes on, with the second disk too if one is due.
    if (result.code == 1) {
      Form_MsgShow(Msg_Line, "Files may be defective. Install again if problems arise");
      Inst_Press_Key(kContinue);
    } else if (result.code != 0) {
      Form_MsgShow(Msg_Line, Inst_Unpack_Message(result.code, result.reason));
      Inst_Press_Key(kReturnToDos);
      Inst_Cleanup();
      return 1;
    }
    if (!disk2_pending) break;
    Form_MsgShow(Msg_Line, "Please insert Distribution Disk #2 into the source drive");
    Inst_Press_Key(kContinue);
  }

  int edit = Ask(Autoexec_Form, answer);
  if (edit < 0) {
    Inst_Cleanup();
    return 0;
  }
  if (edit == 0) {
    Complete();
    return 0;
  }
  // A newly made file still leads to the restart question; a failed edit ends here with status 0,
  // as the files are already unpacked.
  switch (services.edit_autoexec(target)) {
    case 0:
      break;
    case 1:
      Form_MsgShow(Msg_Line, "Couldn't locate AUTOEXEC.BAT; created new file");
      Inst_Press_Key(kContinue);
      break;
    default:
      Form_MsgShow(Msg_Line, "Unable to edit AUTOEXEC.BAT; please edit manually");
      Inst_Press_Key(kReturnToDos);
      Inst_Cleanup();
      return 0;
  }

  int again = Ask(Restart_Form, answer);
  if (again < 0) {
    Inst_Cleanup();
    return 0;
  }
  // Esc or a break at any point before the restart leaves it out.
  bool go = again == 1 && !Break_Flag;
  if (go && source[0] == 'A') {
    Form_MsgShow(Msg_Line, "Please remove your installation disk from drive A");
    // Esc here drops just the restart. Complete is called before `go` is looked at, so the closing
    // message and the clean-up come either way.
    go = !Inst_Is_Esc(Inst_Press_Key(kContinue)) && !Break_Flag;
  }
  *restart = Complete() && go;
  return 0;
}
