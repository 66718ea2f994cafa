#include "frame/print_panels.h"

#include <cstring>

#include "kit/keyboard.h"
#include "platform/bios/bios.h"
#include "ui/display.h"
#include "ui/input_panel.h"
#include "ui/key_lines.h"
#include "ui/menu_layer.h"

namespace {

constexpr int kPanelRow = 9, kPanelCol = 40;
constexpr int kStatusRow = 13, kStatusCol = 40;
// Scan code in the high byte, character in the low byte: Esc is scan 0x01 with character 0x1B.
constexpr uint16_t kF10 = 0x4400, kEsc = 0x011B;
constexpr char kBlanks[] = "                     ";  // 21: clears "  Printing Now ...    "

// Text is cut at the right edge: at column 3 of the 26-column status window, 23 characters fit.
// The row is not clipped, so it must lie inside the window.
void Put_Text(Window w, int row, int col, const char* text) {
  for (int i = 0; text[i] && col + i < w->cols; ++i)
    w->at(row, col + i) = Cell{static_cast<uint8_t>(text[i]), w->attr};
}

// F1 shows the help, and goes no further; every other key is a number
// field's, so a letter is refused rather than read as no copies. A count
// has no sign: the minus a number field takes would be read as 0 as well.
void Copies_KeyFilter(KeyRecord* key, int v1, int v2) {
  Help_KeyFilter(key, v1, v2);
  if (key->avail && key->ch == 0x00 && key->scan == 0x3B) {
    IP_DropKey(key);
    return;
  }
  IP_IntFilter(key, v1, v2);
  if (key->avail && key->ch == '-') {
    KB_Beep();
    IP_DropKey(key);
  }
}

Win_Border Frame() {
  auto attr = static_cast<uint8_t>(Attr_Table[0]);
  return Win_Border{kBorderSingle, attr, "", "", attr, attr};
}

}  // namespace

Copies_Panel::~Copies_Panel() {
  WN_Destroy(window_);
}

Copies_End Copies_Panel::Run(uint16_t* copies) {
  // A second Run on the same panel replaces the window of the first.
  WN_Destroy(window_);
  window_ = WN_Create(3, 23, static_cast<uint8_t>(Attr_Table[0]));
  Window w = window_;
  if (!w) return Copies_End::kNoPanel;
  Put_Text(w, 2, 2, "Press F10 to start");
  *copies = 1;
  IP_Field field;
  field.prompt_row = 0;
  field.prompt_col = 1;
  field.prompt = "Number of Copies: ";
  field.edit.field_row = 0;
  // The prompt starts at column 1 and is 18 characters long, so the field follows it directly.
  field.edit.field_col = 19;
  field.edit.rows = 1;
  field.edit.cols = 3;
  field.edit.key_filter = Copies_KeyFilter;
  field.edit.type = kIpUint16;
  // Typed digits replace the count from its first column.
  field.edit.edit_options = kIpWordMode;
  field.pvalue = copies;
  // Three digits and the closing zero; the largest entry, 999, fits a uint16_t.
  field.buffer_size = 4;
  Win_Loc loc = Main_Loc;
  loc.row = kPanelRow;
  loc.col = kPanelCol;
  Win_Border frame = Frame();
  uint16_t end_key = 0;
  int result = ipfields(w, &loc, &frame, &field, 1, &end_key);
  if (result == kIpEscaped || end_key == kEsc) return Copies_End::kEscape;
  // F10 starts the print only when the entry was also confirmed; other endings count as kOther.
  if (result == kIpConfirmed && end_key == kF10) return Copies_End::kStart;
  return Copies_End::kOther;
}

Print_Status::Print_Status() {
  window_ = WN_Create(4, 26, static_cast<uint8_t>(Attr_Table[0]));
  // Without a window the object still works: Put does nothing and the print goes on unseen.
  if (!window_) return;
  Win_Loc loc = Main_Loc;
  loc.row = kStatusRow;
  loc.col = kStatusCol;
  Win_Border frame = Frame();
  WN_Display(window_, &loc, 0, 0, 0, 0, &frame);
}

Print_Status::~Print_Status() {
  WN_Destroy(window_);
}

void Print_Status::Put(int row, int col, const char* text) {
  if (!window_) return;
  Put_Text(window_, row, col, text);
  WN_Refresh(window_);
}

void Print_Status::Show_Now() {
  // The print reads no keys before its first line: the terminal gets the
  // window now.
  Bios_Service(0);
}

void Print_Status::Wait_Key() {
  // Not the copies panel's line below: any key goes on.
  Key_Line keys(kKeysMessageWait);
  KB_Wait(Key_Filter, 0, 0);
  WN_Destroy(window_);
  // Cleared because the destructor runs later, and so that a further Put is ignored.
  window_ = nullptr;
}

void Print_No_Printer(Print_Status& status) {
  status.Put(1, 3, "No Printer Available");
  status.Put(2, 3, "( Please Hit a Key)");
  status.Wait_Key();
}

void Print_Outcome(Print_Status& status, const char* outcome) {
  // The outcome takes row 0, above the printing message, which is then blanked.
  status.Put(0, 1, outcome);
  status.Put(1, 1, kBlanks);
  status.Put(2, 1, "Press any key....");
  status.Wait_Key();
}
