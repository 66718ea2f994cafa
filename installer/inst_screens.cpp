/*
 * Builds the installer's three forms and their common message line, checks what is typed into
 * them, and supplies the key prompts, the pause and the clean-up. Inst_BuildForms has to come
 * first, since the drive check writes to the message line and the forms are tied to it. The field
 * texts go to buffers of the caller, which must outlive the forms. Inst_Cleanup frees it all and
 * sets the pointers back to null.
 */
#include "installer/inst_screens.h"

#include <cctype>
#include <cstdint>

#include "installer/drive_check.h"
#include "kit/keyboard.h"
#include "platform/bios/bios.h"
#include "platform/bios/video.h"
#include "ui/abort.h"

Form_MsgLine* Msg_Line = nullptr;
Form* Main_Form = nullptr;
Form* Autoexec_Form = nullptr;
Form* Restart_Form = nullptr;

namespace {

// Both palettes are filled by position, so a change of order here must be made in each of them.
struct Colours {
  uint8_t form, field, msg, popup, question;
};
constexpr Colours kColour{0x1F, 0x70, 0x1E, 0x4F, 0x3F};
constexpr Colours kMono{0x07, 0x70, 0x0F, 0x70, 0x07};

const Colours& Palette() {
  return Video_IsColor() ? kColour : kMono;
}

constexpr const char* kCredits[6] = {
    "KORVA (TM) protected file storage",
    "Version 1.0 for your personal computer",
    "Published by the KORVA Software Group",
    "Distribution archives unpacked by LHARC",
    "Screens built with the Cofferlok forms layer",
    "Thank you for choosing KORVA",
};

// The redraw shows the changed text. The cast to unsigned char is needed because toupper is
// undefined for negative values, which characters above 7Fh can have.
int Upper_Field(Form* form, Form_Field* field) {
  for (char& c : field->text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Form_DrawField(form, field);
  return 1;
}

// Serves both fields of the main form, so for the target path its first character alone, the drive
// letter, is tried. An empty field is passed as a blank, which is refused without a message of its
// own.
int Check_Field_Drive(Form*, Form_Field* field) {
  Form_MsgShow(Msg_Line, "Verifying that your drive is ready...");
  Bios_Refresh();  // the message is up while a floppy is tried
  return Inst_Check_Drive(field->text.empty() ? ' ' : field->text[0], Msg_Line);
}

// 68 columns starting at column 6 leave 6 free on the right of 80. The form lies over the credits
// of the main form while it is shown.
Form* Question_Form(const char* line1, const char* line2, const char* prompt, char* answer) {
  const Colours& c = Palette();
  Form* form = Form_Create(14, 6, 8, 68, c.question, c.field);
  Form_AddBox(form, 0, 0, 8, 68);
  Form_AddText(form, 1, 2, line1);
  Form_AddText(form, 2, 2, line2);
  Form_AddField(form, 4, 2, prompt, std::string(1, kPicLetter), answer, "", nullptr, nullptr);
  Form_SetMsgLine(form, Msg_Line);
  return form;
}

}  // namespace

void Inst_BuildForms(char* source, char* target, char* answer) {
  const Colours& c = Palette();
  // Made before the forms, as each of them is given this pointer.
  Msg_Line = Form_MsgCreate(kMsgRow, kMsgCol, kMsgWidth, c.msg);

  Main_Form = Form_Create(0, 0, 25, 80, c.form, c.field);
  Form_AddText(Main_Form, 2, kFormCentre, "The KORVA (TM) Installation Program");
  Form_AddText(Main_Form, 5, 8,
               "Please enter the desired drive and path names for your system\xC4");
  Form_AddText(Main_Form, 6, 8, "you may press \x11\xC4\xD9 to accept the values shown:");
  // The source takes 2 characters; the target takes 1 + 2 + 31 = 34, with the colon and the root
  // backslash fixed.
  std::string source_picture = std::string(1, kPicLetter) + ":";
  std::string target_picture = std::string(1, kPicAny) + ":\\" + std::string(31, kPicAny);
  Form_AddField(Main_Form, 9, 8, "Installing from what drive?  ", source_picture, source,
                " Enter the letter of the drive holding your installation disk", Upper_Field,
                Check_Field_Drive);
  Form_AddField(Main_Form, 11, 8, "Installing to what path?     ", target_picture, target,
                "     Enter the path to which to install your new program", Upper_Field,
                Check_Field_Drive);
  Form_AddBox(Main_Form, 13, 13, 8, 52);
  // Rows 14 to 19, inside the box that spans rows 13 to 20.
  for (int k = 0; k < 6; ++k) Form_AddText(Main_Form, 14 + k, kFormCentre, kCredits[k]);
  Form_SetMsgLine(Main_Form, Msg_Line);

  Autoexec_Form = Question_Form("A couple of additions should be made to your AUTOEXEC.BAT file",
                                "to allow your new program to be run from any directory.",
                                "Is it OK to edit your AUTOEXEC.BAT file?  ", answer);
  Restart_Form = Question_Form("This procedure should now reboot your computer in order",
                               "to put the new settings into effect.",
                               "Is it OK to restart your computer?  ", answer);
}

// The popup is one column wider than its text: 25 characters make 26, which starts at column 27 of
// 80. It is taken down before the key is returned.
PcKey Inst_Press_Key(const std::string& text) {
  int width = static_cast<int>(text.size()) + 1;
  Window popup = Form_Popup(24, (kScreenCols - width) / 2, width, text, Palette().popup);
  PcKey key = KB_Wait(Break_KeyFilter, 0, 0);
  Form_PopupRemove(popup);
  return key;
}

// The first key ends the pause and is returned; if none comes by the deadline, a default PcKey is.
// Bios_Service runs between the polls.
PcKey Inst_Pause(int seconds) {
  int64_t until = Bios_ClockMs() + 1000LL * seconds;
  PcKey key;
  while (Bios_ClockMs() < until) {
    if (KB_Poll(Break_KeyFilter, 0, 0, &key, 1)) return key;
    Bios_Service(50);
  }
  return PcKey{};
}

// The scan code is compared too, since Ctrl-[ also gives 1Bh but comes from another key.
bool Inst_Is_Esc(PcKey key) {
  return key.ch == 0x1B && key.scan == 0x01;
}

void Inst_Cleanup() {
  // Goes through the addresses of the globals, so that each is set to null. The message line is
  // freed after the forms that refer to it.
  for (Form** form : {&Main_Form, &Autoexec_Form, &Restart_Form}) {
    Form_Free(*form);
    *form = nullptr;
  }
  Form_MsgFree(Msg_Line);
  Msg_Line = nullptr;
  Video_Clear();
}
