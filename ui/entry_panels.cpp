/*
 * Runs the one-field panels for a password, a container name and a new file name, and supplies the
 * menus' answers to what operations ask. Each Get_ function describes its field with Text_Field
 * and gives it to Run_Panel, which draws the window and calls ipfields. While the user types, the
 * field's key filter calls Check_Key, which lets F10 through only when the panel's own test
 * accepts the text. The filters take no context, so they work through IP_Edit_State and file-wide
 * variables, and one panel must end before another starts.
 */
#include "ui/entry_panels.h"

#include <cstring>
#include <string>

#include "kit/keyboard.h"
#include "platform/bios/console.h"
#include "platform/dos/dos_names.h"
#include "platform/secret/secret_buffer.h"
#include "platform/user_io/user_io.h"
#include "ui/abort.h"
#include "ui/display.h"
#include "ui/help_topics.h"
#include "ui/input_panel.h"
#include "ui/key_lines.h"
#include "ui/menu_layer.h"
#include "ui/screen_file.h"
#include "ui/screens.h"

namespace {

constexpr int kPanelScreen = 12;
constexpr int kWrongPassScreen = 13;
constexpr int kMessageRow = 5;
constexpr int kMessageLeft = 1;
constexpr int kMessageWidth = 50;
const char kHint[] = "ESC - Abort <\xD9 or F10 to Confirm";
const char kBadPass[] = "That PassWord is Invalid! Enter Another PassWord.";
const char kBadName[] = "That Name is Invalid! Enter Another Name.";

// True while a refusal stands on the message row; the next key that is not refused puts the hint
// back.
bool Error_Showing = false;

void Message(Window w, const char* text, uint16_t attr) {
  if (!w || w->rows <= kMessageRow || w->cols < kMessageLeft + kMessageWidth) return;
  int len = static_cast<int>(strlen(text));
  // Text is centred in the 50 columns: the 41 characters of kBadName leave 9, half is 4, so it
  // starts at column 5. Longer text starts at column 1 and is cut.
  int start = kMessageLeft + (len < kMessageWidth ? (kMessageWidth - len) / 2 : 0);
  for (int c = 0; c < kMessageWidth; ++c)
    w->at(kMessageRow, kMessageLeft + c) = Cell{' ', static_cast<uint8_t>(attr)};
  for (int i = 0; i < len && start + i < kMessageLeft + kMessageWidth; ++i)
    w->at(kMessageRow, start + i) = Cell{static_cast<uint8_t>(text[i]), static_cast<uint8_t>(attr)};
  WN_Refresh(w);
}

// The name being edited, without trailing blanks.
std::string Edited_Name() {
  IP_EditState* s = IP_Edit_State;
  if (!s || !s->buffer) return {};
  std::string text(s->buffer, static_cast<size_t>(s->length));
  size_t end = text.find_last_not_of(' ');
  // When there is nothing but blanks the search finds no position, and erasing from 0 leaves an
  // empty name.
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

// Common key check: F1 swallowed, Enter becomes F10, F10 checked.
void Check_Key(KeyRecord* key, bool (*acceptable)(), const char* refusal) {
  if (!key->avail) return;
  Window w = IP_Edit_State ? IP_Edit_State->window : nullptr;
  // The help filter has already seen F1 by now; dropping it keeps it out of the field.
  if (key->ch == 0x00 && key->scan == 0x3B) {
    IP_DropKey(key);
    return;
  }
  // Enter is rewritten before the F10 test, so both keys pass through the same check.
  if (Is_Enter(key->ch, key->scan)) {
    key->ch = 0x00;
    key->scan = 0x44;
  }
  if (key->ch == 0x00 && key->scan == 0x44 && !acceptable()) {
    // The key is dropped, so the panel stays open with the typed text for the user to correct.
    Message(w, refusal, Attr_Table[21]);
    Error_Showing = true;
    IP_DropKey(key);
    KB_Beep();
    return;
  }
  if (Error_Showing) {
    Message(w, kHint, Attr_Table[5]);
    Error_Showing = false;
  }
}

// Something but blanks was typed; the password itself is never copied.
bool Pass_Acceptable() {
  IP_EditState* s = IP_Edit_State;
  if (!s || !s->buffer) return false;
  for (int i = 0; i < s->length; ++i)
    if (s->buffer[i] != ' ') return true;
  return false;
}

bool Name_Acceptable() {
  std::string text = Edited_Name();
  // A dot is refused because the panel shows the extension itself, after the field.
  return CFS_ValidName(text.c_str()) && text.find('.') == std::string::npos;
}

// The check of the rename panel now running.
bool (*Rename_Check)(const char*, void*) = nullptr;
// Handed unchanged to Rename_Check; both are set only while Get_Rename runs its panel.
void* Rename_Context = nullptr;

bool Rename_Acceptable() {
  std::string text = Edited_Name();
  // The caller's check comes last and so sees only names that are already valid. Without a check
  // no name is accepted.
  return CFS_ValidName(text.c_str()) && Rename_Check && Rename_Check(text.c_str(), Rename_Context);
}

void Pass_KeyFilter(KeyRecord* key, int v1, int v2) {
  // Help must come first, because Check_Key drops F1.
  Help_KeyFilter(key, v1, v2);
  Check_Key(key, Pass_Acceptable, kBadPass);
}

void Name_KeyFilter(KeyRecord* key, int v1, int v2) {
  Help_KeyFilter(key, v1, v2);
  Check_Key(key, Name_Acceptable, kBadName);
}

void Rename_KeyFilter(KeyRecord* key, int v1, int v2) {
  Help_KeyFilter(key, v1, v2);
  Check_Key(key, Rename_Acceptable, kBadName);
}

// The size counts the terminating zero, so it is one more than the width: 9 for a field of 8, 13
// for one of 12.
IP_Field Text_Field(int row, int col, int width, const char* prompt, int prompt_col,
                    KeyFilterFn filter, char* value, uint16_t size) {
  IP_Field f;
  f.prompt_row = 1;
  f.prompt_col = static_cast<int16_t>(prompt_col);
  f.prompt = prompt;
  f.edit.field_row = static_cast<int16_t>(row);
  f.edit.field_col = static_cast<int16_t>(col);
  f.edit.rows = 1;
  f.edit.cols = static_cast<int16_t>(width);
  f.edit.over_cursor[0] = 6;
  f.edit.over_cursor[1] = 7;
  f.edit.ins_cursor[0] = 3;
  f.edit.ins_cursor[1] = 7;
  f.edit.key_filter = filter;
  f.pvalue = value;
  f.buffer_size = size;
  f.prompt_attr_ptr = &Attr_Table[5];
  f.field_attr_ptr = &Attr_Table[6];
  return f;
}

// Runs one field in a fresh copy of the panel screen; the ipfields result.
int Run_Panel(IP_Field* field, int row, int col, const char* extra, int extra_col) {
  Window screen = Screen_Window(kPanelScreen, 1);
  // Callers compare the result with kIpConfirmed alone, so an error here looks to them like an
  // abandoned panel.
  if (!screen) return kErrNotFound;
  Window w = WN_Create(screen->rows, screen->cols, screen->attr);
  if (!w) return kErrNoMemory;
  // The image goes in before the extra text and the hint, which would otherwise be overwritten by
  // it.
  w->image = screen->image;
  Win_Loc loc = Main_Loc;
  loc.row = NVW_Table->screens[kPanelScreen].row;
  loc.col = NVW_Table->screens[kPanelScreen].col;
  // Both values must be given to move the panel; if either is negative the screen table's position
  // stands.
  if (row >= 0 && col >= 0) {
    loc.row = static_cast<int16_t>(row);
    loc.col = static_cast<int16_t>(col);
  }
  if (extra)
    for (int i = 0; extra[i] && extra_col + i < w->cols; ++i)
      w->at(field->edit.field_row, extra_col + i) =
          Cell{static_cast<uint8_t>(extra[i]), static_cast<uint8_t>(Attr_Table[5])};
  Message(w, kHint, Attr_Table[5]);
  Error_Showing = false;
  uint16_t end_key = 0;
  int result = ipfields(w, &loc, &No_Border, field, 1, &end_key);
  WN_Destroy(w);
  return result;
}

// Works in place. With leading set, two blanks, "ab" and two blanks first shrink from 6 to 4
// characters; then skip is 2 and 3 bytes move down, the zero included. Text of blanks alone
// becomes empty.
void Trim(char* text, bool leading) {
  size_t len = strlen(text);
  while (len > 0 && text[len - 1] == ' ') text[--len] = '\0';
  if (!leading) return;
  size_t skip = strspn(text, " ");
  memmove(text, text + skip, len - skip + 1);
}

}  // namespace

bool Get_Pass(char* buffer, const char* prompt, int row, int col) {
  int len = static_cast<int>(strlen(prompt));
  // Centres the prompt over 50 columns counted from 1: a prompt of 20 characters starts at column
  // 16, one of 50 or more at column 1.
  int prompt_col = len < 50 ? (50 - len) / 2 + 1 : 1;
  IP_Field field = Text_Field(3, 9, 32, prompt, prompt_col, Pass_KeyFilter, buffer, kPassSize);
  field.edit.secret = true;
  // The typed password stays in guarded memory, never in the ordinary heap.
  auto* edit = static_cast<char*>(Secret_Alloc(kPassSize));
  if (!edit) return false;
  field.edit_buffer = edit;
  Key_Line key_line(kKeysPasswordPanel);
  int result = Run_Panel(&field, row, col, nullptr, 0);
  // Freed before the result is looked at, so an abandoned panel releases the memory as well.
  Secret_Free(edit);
  if (result != kIpConfirmed) return false;
  Trim(buffer, true);
  return buffer[0] != '\0';
}

bool Get_Name(char* buffer, int row, int col) {
  IP_Field field =
      Text_Field(3, 17, 8, "Enter Name of Cofferlok File to Create", 8, Name_KeyFilter, buffer, 9);
  Key_Line key_line(kKeysNamePanel);
  // F1 here explains the container's name, not typing in general.
  const char* general = Panel_Help_Topic;
  Panel_Help_Topic = "Get_Name";
  // The field covers columns 17 to 24, so the extension at 25 directly follows the eighth
  // character.
  int result = Run_Panel(&field, row, col, ".CLF", 25);
  Panel_Help_Topic = general;
  if (result != kIpConfirmed) return false;
  Trim(buffer, false);
  return true;
}

bool Get_Rename(char* buffer, bool (*name_ok)(const char* name, void* context), void* context,
                int row, int col) {
  const char prompt[] = "Enter New Name For File";
  int len = static_cast<int>(sizeof prompt - 1);
  int prompt_col = len < 50 ? (50 - len) / 2 + 1 : 1;
  IP_Field field = Text_Field(3, 20, 12, prompt, prompt_col, Rename_KeyFilter, buffer, 13);
  Key_Line key_line(kKeysNamePanel);
  const char* general = Panel_Help_Topic;
  Panel_Help_Topic = "Get_Rename";
  // Must be set before the panel runs, since Rename_Acceptable reads them at each F10. They are
  // cleared afterwards so that no pointer to the caller's context is kept.
  Rename_Check = name_ok;
  Rename_Context = context;
  int result = Run_Panel(&field, row, col, nullptr, 0);
  Rename_Check = nullptr;
  Rename_Context = nullptr;
  // Put back before the result is tested, so the general help topic returns on Esc too.
  Panel_Help_Topic = general;
  if (result != kIpConfirmed) return false;
  Trim(buffer, false);
  return true;
}

bool Panel_Password::Get_Password(char* buffer, const char* prompt) {
  return Get_Pass(buffer, prompt, -1, -1);
}

void Panel_Password::Password_Wrong() {
  // The screen is put up once and stays through repeated wrong passwords, while the bell rings for
  // each. Password_Done takes it down and allows it to be shown again.
  if (!showing_) {
    Win_Loc loc = Main_Loc;
    Show_Screen(kWrongPassScreen, &loc, &No_Border, 1);
    showing_ = true;
  }
  KB_Beep();
}

void Panel_Password::Password_Done() {
  if (showing_) Remove_Screen(kWrongPassScreen);
  showing_ = false;
}

void Console_Sink::Put(const char* text) {
  Con_Puts(text);
}

int Menu_Question::Ask_YesNo(int16_t* answer) {
  // The leading :: picks the global function; without it the method would call itself.
  return ::Ask_YesNo(answer);
}

bool Menu_Abort::Stop_Requested() {
  return Poll_Abort() != 0;
}

Menu_User_Io::Menu_User_Io() {
  // These pointers lead to members of this same object, so the set must live as long as the
  // operation using it, and a copy would point into the original.
  io_.console = &console_;
  io_.messages = &window_;
  io_.question = &question_;
  io_.password = &password_;
  io_.abort = &abort_;
}
