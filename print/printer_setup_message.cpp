/*
 * Shows one numbered message in a borderless window and waits for the answer. PRN_Msg_Lines picks
 * the lines for a group and writes the drive letter into the shared text. PRN_Message draws them
 * centred, polls the keyboard and takes the window off the screen. PRN_Msg_SetProgram has to run
 * before the program disk prompt, which shows its X placeholders until then. The caller owns the
 * window and may use it for several messages.
 */
#include "print/printer_setup_message.h"

#include <cstring>

#include "kit/keyboard.h"
#include "platform/bios/bios.h"
#include "ui/abort.h"
#include "ui/display.h"
#include "ui/key_lines.h"

namespace {

constexpr int kFirstRow = 2;
constexpr int kIdleMs = 20;

// The texts are changed in place: each keeps the last replacement.
char G0_L3[] = "Files on it into drive X and press the <ENTER> key";
char G1_L1[] = "Please insert previous disk into drive X and";
char G2_L2[] = "disk with 'XXXXXXXX.EXE' into drive X and press the";
// Positions of the placeholders in the texts above, counted from 0: in G0_L3 the X after "drive "
// is character 23. Rewording a text means recounting them.
constexpr int kG0Drive = 23, kG1Drive = 39, kG2Drive = 36, kG2Name = 11, kG2Ext = 19;

const char* const Group0[] = {"Error - Unable to find Printer Definition File (.PD)",
                              "Please insert the disk with the Printer Definition", G0_L3,
                              "to retry or press the <ESC> key to abort."};
const char* const Group1[] = {G1_L1, "< Press a Key >"};
const char* const Group2[] = {"Saving Printer configuration - Please insert the ", G2_L2,
                              "<ENTER> key to retry or press the <ESC> key to abort."};
const char* const Group3[] = {"Error - Unable to Initialize printer.  If the problem",
                              "is correctable, please press the <ENTER> key to retry",
                              "or press the <ESC> key to abort."};
const char* const Group4[] = {"Before printing you must select your printer from the",
                              "Select Printer menu in the Print Options section.",
                              "< Press a Key >"};
const char* const Group8[] = {"Error - Unable to read Printer Definition File (.PD)",
                              "< Press a Key >"};
const char* const Group9[] = {"There is a problem with the printer.",
                              "If the problem is correctable, please press the",
                              "<ENTER> key to retry or press the <ESC> key to abort."};
// Ordered as groups 5, 6 and 7, which index it by group - 5.
const char* const Status_Lines[] = {"The printer is off line.", "The printer is out of paper.",
                                    "The printer is off / printer not connected."};

int Copy_Lines(const char* const* from, int n, const char** to, int at = 0) {
  for (int i = 0; i < n; ++i) to[at + i] = from[i];
  return at + n;
}

}  // namespace

void PRN_Msg_SetProgram(const char* prog_name) {
  const char* dot = prog_name ? std::strchr(prog_name, '.') : nullptr;
  size_t base =
      prog_name ? (dot ? static_cast<size_t>(dot - prog_name) : std::strlen(prog_name)) : 0;
  // Blanks fill the unused places and erase a longer earlier name: "SETUP.EXE" gives "SETUP",
  // three blanks and ".EXE". A null name blanks all twelve.
  for (size_t i = 0; i < 8; ++i) G2_L2[kG2Name + i] = i < base ? prog_name[i] : ' ';
  // The whole extension with its dot, so a name without one shows none.
  size_t ext = dot ? std::strlen(dot) : 0;
  for (size_t i = 0; i < 4; ++i) G2_L2[kG2Ext + i] = i < ext ? dot[i] : ' ';
}

int PRN_Msg_Lines(int group, char drive, const char* lines[7]) {
  switch (group) {
    case 0:
      G0_L3[kG0Drive] = drive;
      return Copy_Lines(Group0, 4, lines);
    case 1:
      G1_L1[kG1Drive] = drive;
      return Copy_Lines(Group1, 2, lines);
    case 2:
      G2_L2[kG2Drive] = drive;
      return Copy_Lines(Group2, 3, lines);
    case 3:
      return Copy_Lines(Group3, 3, lines);
    case 4:
      return Copy_Lines(Group4, 3, lines);
    case 5:
    case 6:
    case 7:
      // The status line goes in slot 0 and the three shared lines from slot 1, so Copy_Lines
      // returns 1 + 3 = 4.
      lines[0] = Status_Lines[group - 5];
      return Copy_Lines(Group9, 3, lines, 1);
    case 8:
      return Copy_Lines(Group8, 2, lines);
    default:
      return Copy_Lines(Group9, 3, lines);
  }
}

Window PRN_Msg_Window() {
  return WN_Create(PRN_MSG_ROWS, PRN_MSG_COLS, static_cast<uint8_t>(Attr_Table[29]));
}

int PRN_Message(Window w, int any_key, int group, char drive) {
  const char* lines[7];
  int n = PRN_Msg_Lines(group, drive, lines);
  // Without a window the answer is that of ESC, which ends a caller's retry loop instead of
  // letting it spin.
  if (!w) return 0;
  uint8_t attr = static_cast<uint8_t>(Attr_Table[29]);
  WN_Clear(w, attr);
  for (int i = 0; i < n && kFirstRow + i < PRN_MSG_ROWS; ++i) {
    int len = static_cast<int>(std::strlen(lines[i]));
    // Cut to the window's width first, otherwise the centring below could give a negative start
    // column.
    if (len > PRN_MSG_COLS) len = PRN_MSG_COLS;
    for (int c = 0; c < len; ++c)
      w->at(kFirstRow + i, (PRN_MSG_COLS - len) / 2 + c) =
          Cell{static_cast<uint8_t>(lines[i][c]), attr};
  }
  Win_Loc loc{Is_Color, 0, PRN_MSG_ROW, PRN_MSG_COL};
  Win_Border none;
  none.type = kBorderNone;
  WN_Display(w, &loc, 0, 0, 0, 0, &none);
  // The caller's line names keys that do nothing here.
  Key_Line key_line(any_key ? kKeysMessageWait : kKeysPrinterRetry);
  int answer = -1;
  while (answer < 0) {
    PcKey key;
    if (!KB_Poll(Break_KeyFilter, 0, 0, &key, 1)) {
      Bios_Service(kIdleMs);
      continue;
    }
    // In any-key mode ESC also answers 1, so after a wait 0 comes only from a retry prompt. There
    // both character and scan code must match, which leaves out Ctrl-[ with its different scan
    // code.
    if (any_key || Is_Enter(key.ch, key.scan))
      answer = 1;
    else if (key.ch == 0x1B && key.scan == 0x01)
      answer = 0;
  }
  // Only taken off the screen; the window stays for the caller's next attempt.
  WN_Remove(w);
  return answer;
}
