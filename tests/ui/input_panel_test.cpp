// Input panels run on the headless terminal: keys are typed as a terminal
// sends them and the field is read back from the screen and the variables.
#include "ui/input_panel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "platform/term/headless_terminal.h"
#include "platform/term/signals.h"
#include "tests/support/headless_machine.h"
#include "tests/support/screen_text.h"
#include "ui/abort.h"
#include "ui/display.h"
#include "ui/help_topics.h"

namespace {

// Key bytes as a terminal sends them.
const char* const kF10 = "\x1b[21~";
// A lone escape byte also begins the longer sequences here, and followed by a letter it would read
// as an Alt key. The tests therefore type it in a call of its own, with nothing after it.
const char* const kEsc = "\x1b";
const char* const kUp = "\x1b[A";
const char* const kDown = "\x1b[B";
const char* const kLeft = "\x1b[D";
const char* const kRight = "\x1b[C";
const char* const kHome = "\x1b[H";
const char* const kEnd = "\x1b[F";
const char* const kCtrlEnd = "\x1b[1;5F";
const char* const kIns = "\x1b[2~";
const char* const kDel = "\x1b[3~";
const char* const kPgUp = "\x1b[5~";
const char* const kBackspace = "\x7f";
// Kept apart from kBackspace because the two differ in the first cell: Backspace deletes the
// character under the cursor there, Ctrl-H does nothing.
const char* const kCtrlH = "\x08";
const char* const kAltX = "\x1bx";
const char* const kAltI = "\x1bi";
const char* const kAltR = "\x1br";
const char* const kF2 = "\x1bOQ";
const char* const kF3 = "\x1bOR";
const char* const kF4 = "\x1bOS";
const char* const kCtrlF10 = "\x1b[21;5~";
const char* const kCtrlLeft = "\x1b[1;5D";
const char* const kCtrlRight = "\x1b[1;5C";

// Each part is appended as a C string and ends at its first zero byte, so a NUL key cannot be sent
// this way.
std::string Keys(std::initializer_list<const char*> parts) {
  std::string s;
  for (const char* p : parts) s += p;
  return s;
}

// The panel window lies at screen row 5, column 10.
constexpr Win_Loc kLoc{1, 0, 5, 10};

// A test queues its whole script before Run: term.type adds key bytes, and term.when_idle adds a
// callback that runs once the keys queued before it have been handled. Run then works through the
// script until the panel confirms, escapes or fails. State that exists only during editing has to
// be captured in such a callback, because the panel puts it back on return.
class InputPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    // These two values differ from each other and from the window's 0x17, so a cell's attribute
    // tells whether it was drawn as prompt, field or background.
    Attr_Table[5] = 0x1B;
    Attr_Table[6] = 0x30;
    win = WN_Create(5, 40, 0x17);
  }
  void TearDown() override {
    // The allocator is a global, so one left failing would spoil the tests that run afterwards.
    IP_Alloc = std::malloc;
    IP_FreeKeyTable();
    WN_Destroy(win);
  }

  // A field as the program's panels make them, at window row `row`, column 2.
  static IP_Field Text(char* buf, uint16_t size, int16_t cols, int16_t row = 1) {
    // The size includes the terminating null and should match the cells: 11 bytes go with 10
    // columns in one row, or with 5 columns in two rows. The type is left at its default, which
    // has to be text for this helper to work.
    IP_Field f;
    f.edit.field_row = row;
    f.edit.field_col = 2;
    f.edit.rows = 1;
    f.edit.cols = cols;
    // The first number of each pair is the top line of the cursor: 6 when overtyping and 3 when
    // inserting, which is what CursorShapeFollowsTheMode reads back.
    f.edit.over_cursor[0] = 6, f.edit.over_cursor[1] = 7;
    f.edit.ins_cursor[0] = 3, f.edit.ins_cursor[1] = 7;
    f.pvalue = buf;
    f.buffer_size = size;
    f.prompt_attr_ptr = &Attr_Table[5];
    f.field_attr_ptr = &Attr_Table[6];
    return f;
  }
  // Makes the field exactly as wide as its text, size - 1 cells, and leaves it on window row 1; a
  // second field in the same panel needs its own row. The option byte means flags for integers and
  // decimals for doubles.
  static IP_Field Number(void* value, uint8_t type, uint16_t size, uint8_t type_option = 0) {
    IP_Field f = Text(nullptr, size, static_cast<int16_t>(size - 1));
    f.pvalue = value;
    f.edit.type = type;
    f.edit.type_option = type_option;
    return f;
  }

  // Returns the panel's result code. When a key pointer is given, it receives the key that ended
  // the panel.
  int Run(IP_Field* fields, int count, uint16_t* key = nullptr) {
    return ipfields(win, &kLoc, nullptr, fields, count, key);
  }
  // Cells of window row `row` from column 2 on, as the screen shows them.
  static std::string Shown(int len, int row = 1) {
    Kit_Compose();  // after the panel has returned nothing has updated the screen yet
    // Turns window coordinates into screen coordinates: window row 1 is read at screen row 5 + 1 =
    // 6, starting in column 10 + 2 = 12.
    return Screen_Text(kLoc.row + row, kLoc.col + 2, len);
  }

  HeadlessMachine machine;
  // Members are initialised in declaration order, so machine has to stay above this reference into
  // it.
  HeadlessTerminal& term = machine.term;
  Window win = nullptr;
};

// A text already as wide as the field comes back unchanged. The comparison comes first because the
// unsigned subtraction would wrap for a longer text.
std::string Padded(const std::string& s, size_t width) {
  return s + std::string(width > s.size() ? width - s.size() : 0, ' ');
}

// ---------------------------------------------------------------------------
// The key table: each key's action on a one-row field of 10 cells.

struct KeyCase {
  const char* name;
  const char* initial;
  uint8_t edit_options;
  std::string keys;
  const char* text;  // after F10
  int cursor;        // just before F10
};

class InputPanelKeys : public InputPanel, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(InputPanelKeys, ActionOnTextAndCursor) {
  const KeyCase& c = GetParam();
  char buf[11];
  std::strcpy(buf, c.initial);
  IP_Field f = Text(buf, sizeof buf, 10);
  f.edit.edit_options = c.edit_options;
  std::string screen;
  int cursor = -1;
  term.type(c.keys);
  // Screen and cursor are taken while the field is still being edited, since the window's cursor
  // state is put back when the panel returns.
  term.when_idle([&] {
    screen = Shown(10);
    // The window counts columns from its own edge and the field starts in column 2, so this gives
    // the cell within the field, from 0.
    cursor = win->cursor_col - 2;
  });
  term.type(kF10);
  EXPECT_EQ(Run(&f, 1), kIpConfirmed);
  EXPECT_STREQ(buf, c.text);
  EXPECT_EQ(screen, Padded(c.text, 10));
  EXPECT_EQ(cursor, c.cursor);
}

// Cases that move the cursor end by typing a character, so a wrong position shows in the text as
// well as in the cursor. In "one two", End goes to cell 7, the first Ctrl-Left to 4 and the second
// to 0, so X gives "Xne two" with the cursor on 1. In a full field the cursor cannot pass cell 9:
// typing Z there replaces the last character and the cursor stays.
const KeyCase kKeyCases[] = {
    {"TypingFillsAnEmptyField", "", 0, "abc", "abc", 3},
    {"OvertypeReplaces", "abc", 0, "XY", "XYc", 2},
    {"LeftAndRight", "abc", 0, Keys({kRight, kRight, kLeft, "X"}), "aXc", 2},
    {"LeftStopsOnTheFirstCell", "abc", 0, Keys({kLeft, "X"}), "Xbc", 1},
    {"RightStopsOnTheLastCell", "abcdefghij", 0,
     Keys({kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight,
           "Z"}),
     "abcdefghiZ", 9},
    {"HomeGoesToTheFirstCell", "abc", 0, Keys({kEnd, kHome, "Z"}), "Zbc", 1},
    {"EndGoesAfterTheText", "abc", 0, Keys({kEnd, "d"}), "abcd", 4},
    {"FullFieldOvertypeReplacesTheLastCharacter", "abcdefghij", 0, Keys({kEnd, "Z"}), "abcdefghiZ",
     9},
    {"FullFieldInsertDropsTheLastCharacter", "abcdefghij", 0, Keys({kIns, "Z"}), "Zabcdefghi", 1},
    {"CtrlEndGoesToTheLastNonBlank", "ab cd", 0, Keys({kCtrlEnd, "X"}), "ab cX", 5},
    {"CtrlRightGoesToTheNextWord", "one two", 0, Keys({kCtrlRight, "X"}), "one Xwo", 5},
    {"CtrlRightWithoutANextWordStays", "one", 0, Keys({kRight, kCtrlRight, "X"}), "oXe", 2},
    {"CtrlLeftGoesToThePreviousWord", "one two", 0, Keys({kEnd, kCtrlLeft, kCtrlLeft, "X"}),
     "Xne two", 1},
    {"CtrlTDeletesTheWordAndItsBlanks", "one  two", 0, "\x14", "two", 0},
    {"CtrlBGoesToTheStartOfTheWord", "one two", 0, Keys({kCtrlRight, kRight, kRight, "\x02", "X"}),
     "one Xwo", 5},
    {"CtrlEGoesToTheEndOfTheWord", "one two", 0, Keys({"\x05", "X"}), "onX two", 3},
    {"F4GoesToTheNextBlank", "one two", 0, Keys({kF4, "_"}), "one_two", 4},
    {"F3GoesToThePreviousBlank", "one two", 0, Keys({kEnd, kF3, "_"}), "one_two", 4},
    {"CtrlNSkipsBlanksToTheNextCharacter", "a   b", 0, Keys({"\x0e", "X"}), "a   X", 5},
    {"CtrlPSkipsBlanksToThePreviousCharacter", "a   b", 0, Keys({kEnd, kLeft, "\x10", "X"}),
     "X   b", 1},
    {"DelPullsTheRestLeft", "abc", 0, kDel, "bc", 0},
    {"BackspaceDeletesToTheLeft", "abc", 0, Keys({kEnd, kBackspace}), "ab", 2},
    {"BackspaceInTheFirstCellDeletesUnderTheCursor", "abc", 0, kBackspace, "bc", 0},
    {"CtrlHDeletesToTheLeft", "abc", 0, Keys({kEnd, kCtrlH}), "ab", 2},
    {"CtrlHInTheFirstCellDoesNothing", "abc", 0, kCtrlH, "abc", 0},
    {"CtrlF10ClearsTheField", "abc", 0, Keys({kRight, kCtrlF10, "x"}), "x", 1},
    {"F2BlanksToTheEndOfTheRow", "abcdef", 0, Keys({kRight, kRight, kF2}), "ab", 2},
    {"AltISwitchesToInsert", "abc", 0, Keys({kAltI, "X"}), "Xabc", 1},
    {"AltRSwitchesToOvertype", "abc", kIpStartInsert, Keys({kAltR, "X"}), "Xbc", 1},
    {"StartInInsertMode", "abc", kIpStartInsert, "X", "Xabc", 1},
    {"InsSwitchesBackAndForth", "abc", 0, Keys({kIns, kIns, "X"}), "Xbc", 1},
    {"AltXPutsBackTheStartText", "abc", 0, Keys({kEnd, "XY", kAltX}), "abc", 0},
    {"AltXPutsBackTheStartMode", "abc", 0, Keys({kIns, "XY", kAltX, "Z"}), "Zbc", 1},
    {"KeyWithoutACharacterIsIgnored", "abc", 0, Keys({kPgUp, "X"}), "Xbc", 1},
    {"ControlCharacterIsDropped", "abc", 0, Keys({"\x01", "X"}), "Xbc", 1},
};

INSTANTIATE_TEST_SUITE_P(Table, InputPanelKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(InputPanel, GreyKeysActLikeTheirPlainTwins) {
  const IP_KeyPair* lists[] = {IP_Edit_Keys, IP_Panel_Keys, nullptr};
  ASSERT_EQ(IPinitKB(lists), 0);
  for (uint8_t scan : {0x4B, 0x4D, 0x47, 0x4F, 0x74, 0x73, 0x53, 0x52, 0x48, 0x50}) {
    SCOPED_TRACE(scan);
    // Without this check, two keys that both lack an action would compare equal as 0 and pass.
    EXPECT_NE(IP_KeyLookup(PcKey{0x00, scan}), 0);
    EXPECT_EQ(IP_KeyLookup(PcKey{0xE0, scan}), IP_KeyLookup(PcKey{0x00, scan}));
  }
  EXPECT_EQ(IP_KeyLookup(pckey::kPadEnter), kIpActAccept);
}

TEST_F(InputPanel, DroppedKeysBeep) {
  char buf[11] = "abc";
  IP_Field f = Text(buf, sizeof buf, 10);
  // PgUp has no character and 0x01 is a control character, so each is dropped with one beep; the x
  // that follows is taken silently in the first cell.
  term.type(Keys({kPgUp, "\x01", "x"}));
  term.type(kF10);
  EXPECT_EQ(Run(&f, 1), kIpConfirmed);
  EXPECT_STREQ(buf, "xbc");
  EXPECT_EQ(term.bells(), 2);
}

TEST_F(InputPanel, MultiRowFieldRunsOnAcrossRows) {
  char buf[11] = "abcd";
  IP_Field f = Text(buf, sizeof buf, 5);
  f.edit.rows = 2;
  int row = -1, col = -1;
  // End lands on cell 4, the last of the first row, so "e" fills that row and "fg" runs on into
  // the second. The cursor is then on cell 7, which is window row 2, column 2 + 2.
  term.type(Keys({kEnd, "efg"}));
  term.when_idle([&] { row = win->cursor_row, col = win->cursor_col; });
  // Two steps left return to cell 5, the start of the second row, so F2 has only that row to
  // blank.
  term.type(Keys({kLeft, kLeft, kF2, kF10}));  // blanks "fg": the rest of the second row
  EXPECT_EQ(Run(&f, 1), kIpConfirmed);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 2 + 2);
  EXPECT_STREQ(buf, "abcde");
  EXPECT_EQ(Shown(5, 1), "abcde");
  EXPECT_EQ(Shown(5, 2), "     ");
}

TEST_F(InputPanel, CursorShapeFollowsTheMode) {
  char buf[11] = "";
  IP_Field f = Text(buf, sizeof buf, 10);
  int over = -1, ins = -1;
  // The shape has to be read once before and once after Ins, since it is put back when the panel
  // returns.
  term.when_idle([&] { over = win->cursor_top; });
  term.type(kIns);
  term.when_idle([&] { ins = win->cursor_top; });
  term.type(kF10);
  EXPECT_EQ(Run(&f, 1), kIpConfirmed);
  EXPECT_EQ(over, 6);
  EXPECT_EQ(ins, 3);
  EXPECT_FALSE(win->cursor_on) << "the window's cursor state is put back";
}

// ---------------------------------------------------------------------------
// The panel: moving between fields, confirming and leaving.

TEST_F(InputPanel, OneFieldEnterKeepsEditingAndF10Confirms) {
  char buf[11] = "ab";
  IP_Field f = Text(buf, sizeof buf, 10);
  uint16_t key = 0;
  bool editing_again = false;
  // With a single field the next field after Enter is the same one, so the cursor goes back from
  // cell 2 to cell 0 and the "c" replaces the "a".
  term.type(Keys({kEnd, "\r"}));
  term.when_idle([&] { editing_again = win->cursor_on && win->cursor_col == 2; });
  term.type("c");
  term.type(kF10);
  EXPECT_EQ(Run(&f, 1, &key), kIpConfirmed);
  EXPECT_TRUE(editing_again) << "Enter starts the same field again at its first cell";
  EXPECT_STREQ(buf, "cb");
  // The key is reported with its scan code in the high byte and its character in the low byte: F10
  // is scan 0x44 with no character.
  EXPECT_EQ(key, 0x4400);
}

// A filter like those of the name and password panels: Enter confirms.
void EnterIsF10(KeyRecord* key, int v1, int v2) {
  // The default filter runs first because it supplies the key; the fields are looked at only if
  // avail says there is one. Both character and scan code are then replaced, since F10 is known by
  // its scan code and must carry no character.
  IP_DefaultFilter(key, v1, v2);
  if (key->avail && key->ch == 0x0D) key->ch = 0x00, key->scan = 0x44;
}

TEST_F(InputPanel, FilterThatTurnsEnterIntoF10Confirms) {
  char buf[11] = "";
  IP_Field f = Text(buf, sizeof buf, 10);
  f.edit.key_filter = EnterIsF10;
  uint16_t key = 0;
  // No F10 is typed here: the rewritten Enter alone has to end the panel, and the reported key is
  // F10 as well.
  term.type("pw\r");
  EXPECT_EQ(Run(&f, 1, &key), kIpConfirmed);
  EXPECT_STREQ(buf, "pw");
  EXPECT_EQ(key, 0x4400);
}

TEST_F(InputPanel, FilterSeesTheTextBeingEdited) {
  // The filter is a plain function pointer, so its lambda cannot capture. A static variable
  // carries the text out, and it is cleared because it outlives a single run of the test.
  static std::string seen;
  seen.clear();
  char buf[11] = "ab";
  IP_Field f = Text(buf, sizeof buf, 10);
  f.edit.key_filter = +[](KeyRecord* key, int v1, int v2) {
    IP_DefaultFilter(key, v1, v2);
    // IP_Edit_State is null when no field is being edited, so it is tested before use. The text is
    // taken by its length rather than up to a terminating null.
    if (key->avail && key->scan == 0x44 && IP_Edit_State)
      seen.assign(IP_Edit_State->buffer, IP_Edit_State->length);
  };
  term.type(Keys({kEnd, "c", kF10}));
  EXPECT_EQ(Run(&f, 1), kIpConfirmed);
  EXPECT_EQ(seen, "abc");
  EXPECT_EQ(IP_Edit_State, nullptr);
}

TEST_F(InputPanel, EscLeavesWith302AndTheVariableUnchanged) {
  char buf[11] = "old";
  int16_t n = 5;
  IP_Field f[2] = {Text(buf, sizeof buf, 10), Number(&n, kIpInt16, 4)};
  f[1].edit.field_row = 2;
  uint16_t key = 0;
  // Down accepts "new" in the first field and moves on, yet the variable must still read "old" at
  // the end: moving between fields stores nothing, only confirming does.
  term.type(Keys({"new", kDown, kCtrlF10, "9"}));
  term.type(kEsc);
  EXPECT_EQ(Run(f, 2, &key), kIpEscaped);
  EXPECT_STREQ(buf, "old");
  EXPECT_EQ(n, 5);
  // Esc is scan code 0x01 in the high byte and character 0x1B in the low byte.
  EXPECT_EQ(key, 0x011B);
  EXPECT_EQ(Shown(3, 2), "  5") << "the field shows its start text again";
}

TEST_F(InputPanel, CtrlCLeavesLikeEsc) {
  char buf[11] = "old";
  IP_Field f = Text(buf, sizeof buf, 10);
  term.type("new\x03");
  EXPECT_EQ(Run(&f, 1), kIpEscaped);
  EXPECT_STREQ(buf, "old");
  // Ctrl-C gives the same result code as Esc, so the break flag is what lets a caller tell them
  // apart.
  EXPECT_EQ(Break_Flag, 1);
}

TEST_F(InputPanel, UpAndDownWrapAroundTheFields) {
  char a[4] = "", b[4] = "", c[4] = "";
  IP_Field f[3] = {Text(a, 4, 3, 1), Text(b, 4, 3, 2), Text(c, 4, 3, 3)};
  term.type(Keys({kUp, "c"}));   // first field -> last
  term.type(Keys({"\r", "a"}));  // Enter on the last -> first
  // The fields are visited in the order third, first, second. F10 is pressed on the second, and
  // all three texts must have reached their variables.
  term.type(Keys({kDown, "b", kF10}));
  EXPECT_EQ(Run(f, 3), kIpConfirmed);
  EXPECT_STREQ(a, "a");
  EXPECT_STREQ(b, "b");
  EXPECT_STREQ(c, "c");
}

TEST_F(InputPanel, F10OnAnyFieldStoresEveryField) {
  char a[6] = "one";
  uint16_t n = 0;
  IP_Field f[2] = {Text(a, sizeof a, 5), Number(&n, kIpUint16, 4)};
  f[1].edit.field_row = 2;
  // F10 is pressed back on the first field, so the number typed in the second is stored from a
  // field that is no longer being edited.
  term.type(Keys({kDown, "12", kUp, kEnd, "!", kF10}));
  EXPECT_EQ(Run(f, 2), kIpConfirmed);
  EXPECT_STREQ(a, "one!");
  EXPECT_EQ(n, 120) << "\"12\" typed over \"  0\" leaves \"120\"";
}

TEST_F(InputPanel, DrawsPromptsAndFieldsInTheirAttributes) {
  char buf[9] = "abc";
  IP_Field f = Text(buf, sizeof buf, 8);
  f.prompt = "Name:";
  f.prompt_row = 0;
  f.prompt_col = 1;
  std::string prompt, field;
  bool attrs = false;
  term.when_idle([&] {
    prompt = Screen_Text(kLoc.row, kLoc.col + 1, 5);
    field = Shown(8);
    // All 8 cells of the field must carry the field attribute, including the five blanks after
    // "abc".
    attrs = Screen_AttrIs(kLoc.row, kLoc.col + 1, 5, 0x1B) &&
            Screen_AttrIs(kLoc.row + 1, kLoc.col + 2, 8, 0x30);
  });
  term.type(kF10);
  EXPECT_EQ(Run(&f, 1), kIpConfirmed);
  EXPECT_EQ(prompt, "Name:");
  EXPECT_EQ(field, "abc     ");
  EXPECT_TRUE(attrs) << Screen_Dump();
}

TEST_F(InputPanel, HelpTopicAndUpdateHoldArePutBack) {
  char buf[4] = "";
  IP_Field f = Text(buf, sizeof buf, 3);
  ASSERT_NE(WN_Display(win, &kLoc, 0, 0, 0, 0, nullptr), nullptr);
  // The window is already displayed with its updates held, so the panel has to lift the hold for
  // editing to be visible and set it again afterwards.
  WN_SetOption(win, kOptHoldUpdates, 1);
  Help_Topic = "mainmenu";
  // The topic is copied into a string during editing because the global pointer is put back before
  // Run returns.
  std::string topic;
  int hold_while_editing = -1;
  term.when_idle([&] {
    topic = Help_Topic;
    WN_GetOption(win, kOptHoldUpdates, &hold_while_editing);
  });
  term.type(kF10);
  EXPECT_EQ(Run(&f, 1), kIpConfirmed);
  EXPECT_EQ(topic, "inputscreen");
  EXPECT_EQ(hold_while_editing, 0);
  EXPECT_STREQ(Help_Topic, "mainmenu");
  int hold = -1;
  WN_GetOption(win, kOptHoldUpdates, &hold);
  EXPECT_EQ(hold, 1);
}

TEST_F(InputPanel, CallersEditBufferIsKeptAndAllocatedOnesReleased) {
  char a[4] = "ab", b[4] = "cd", own[4] = "";
  IP_Field f[2] = {Text(a, 4, 3, 1), Text(b, 4, 3, 2)};
  // Only the pointer is set here; the panel itself has to add kIpCallerBuffer. That flag keeps the
  // clean-up from freeing this local array, while the buffer allocated for the first field is
  // released and its pointer cleared.
  f[1].edit_buffer = own;
  term.type(kF10);
  EXPECT_EQ(Run(f, 2), kIpConfirmed);
  EXPECT_EQ(f[0].edit_buffer, nullptr);
  EXPECT_EQ(f[1].edit_buffer, own);
  EXPECT_TRUE(f[1].edit.type_option & kIpCallerBuffer);
  EXPECT_STREQ(own, "cd");
}

// ---------------------------------------------------------------------------
// Edit options.

TEST_F(InputPanel, AutoAcceptMovesOnWhenTheLastCellIsTyped) {
  char a[3] = "", b[3] = "";
  IP_Field f[2] = {Text(a, 3, 2, 1), Text(b, 3, 2, 2)};
  // Only the first field accepts by itself; the second still needs F10.
  f[0].edit.edit_options = kIpAutoAccept;
  term.type("ab");  // 'b' lands on the last cell: on to the next field
  term.type("c");
  term.type(kF10);
  EXPECT_EQ(Run(f, 2), kIpConfirmed);
  EXPECT_STREQ(a, "ab");
  EXPECT_STREQ(b, "c");
}

TEST_F(InputPanel, BeepOnTheLastCell) {
  char buf[4] = "";
  IP_Field f = Text(buf, sizeof buf, 3);
  // The field has cells 0 to 2. Typing "a" moves the cursor to cell 1 without a beep, and "b"
  // moves it to cell 2, the last one, with a beep.
  f.edit.edit_options = kIpBeepOnLast;
  int after_a = -1, after_b = -1;
  term.type("a");
  term.when_idle([&] { after_a = term.bells(); });
  term.type("b");
  term.when_idle([&] { after_b = term.bells(); });
  term.type(kF10);
  EXPECT_EQ(Run(&f, 1), kIpConfirmed);
  EXPECT_EQ(after_a, 0);
  EXPECT_EQ(after_b, 1);
  EXPECT_EQ(term.bells(), 2) << "F10 leaves the cursor on the last cell too";
}

TEST_F(InputPanel, WordModeDropsLeadingBlanksAndKeepsWordsWhole) {
  char buf[17] = "   one   two";
  IP_Field f = Text(buf, sizeof buf, 6);
  f.edit.rows = 2;
  f.edit.edit_options = kIpWordMode;
  std::string row1, row2;
  // Without its three leading blanks the text has "one" in cells 0 to 2 and "two" from cell 6,
  // which is the start of the second row of 6 cells.
  term.when_idle([&] { row1 = Shown(6, 1), row2 = Shown(6, 2); });
  term.type(Keys({kHome, kCtrlRight, kAltI, "tw"}));  // "one twotwo" no longer fits on one row
  term.type(kF10);
  EXPECT_EQ(Run(&f, 1), kIpConfirmed);
  EXPECT_EQ(row1, "one   ");
  EXPECT_EQ(row2, "two   ");
  EXPECT_EQ(Shown(6, 1), "one   ");
  EXPECT_EQ(Shown(6, 2), "twtwo ");
}

struct JustifyCase {
  const char* name;
  uint8_t edit_options;
  const char* text;
  const char* stored;
};

class InputPanelJustify : public InputPanel, public ::testing::WithParamInterface<JustifyCase> {};

TEST_P(InputPanelJustify, AcceptedTextFillsTheFieldWidth) {
  const JustifyCase& c = GetParam();
  char buf[7] = "";
  IP_Field f = Text(buf, sizeof buf, 6);
  f.edit.edit_options = c.edit_options;
  term.type(c.text);
  term.type(kF10);
  EXPECT_EQ(Run(&f, 1), kIpConfirmed);
  EXPECT_STREQ(buf, c.stored);
  EXPECT_EQ(Shown(6), Padded(c.stored, 6));
}

// "ab" leaves four of the 6 cells free: right justifying puts all four in front, centring puts two
// on each side. When several options are set, left goes before right and right before centre.
// Zeros only take the place of the blanks that right justifying adds, so alone they do nothing.
const JustifyCase kJustifyCases[] = {
    {"Right", kIpRightJustify, "ab", "    ab"},
    {"Left", kIpLeftJustify, "ab", "ab    "},
    {"Centre", kIpCentre, "ab", "  ab  "},
    {"RightWithZeros", kIpRightJustify | kIpPadZeros, "42", "000042"},
    {"LeftWinsOverRight", kIpLeftJustify | kIpRightJustify, "ab", "ab    "},
    {"RightWinsOverCentre", kIpRightJustify | kIpCentre, "ab", "    ab"},
    {"ZerosAloneChangeNothing", kIpPadZeros, "ab", "ab"},
};

INSTANTIATE_TEST_SUITE_P(Table, InputPanelJustify, ::testing::ValuesIn(kJustifyCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(InputPanel, TextOptionsApplyOnAcceptanceOnly) {
  char buf[11] = "";
  IP_Field f = Text(buf, sizeof buf, 10);
  f.edit.text_options = kIpUpper | kIpNoLeading;
  // Only the blanks in front are dropped; the one inside the text stays, which gives "AB C".
  term.type("  ab c");
  term.type(kF10);
  EXPECT_EQ(Run(&f, 1), kIpConfirmed);
  EXPECT_STREQ(buf, "AB C");

  // This text would become "KEEP" if the options were applied on leaving with Esc.
  char kept[11] = " keep";
  IP_Field g = Text(kept, sizeof kept, 10);
  g.edit.text_options = kIpUpper | kIpNoLeading;
  term.type(kEsc);
  EXPECT_EQ(Run(&g, 1), kIpEscaped);
  EXPECT_STREQ(kept, " keep");
}

// ---------------------------------------------------------------------------
// Numeric fields.

TEST_F(InputPanel, UnsignedWithLeadingZerosShows007) {
  uint16_t n = 7;
  IP_Field f = Number(&n, kIpUint16, 4, kIpLeadingZeros);
  std::string before;
  term.when_idle([&] { before = Shown(3); });
  // The field is cleared first because typing "42" over "007" would leave "427".
  term.type(Keys({kCtrlF10, "42", kF10}));
  EXPECT_EQ(Run(&f, 1), kIpConfirmed);
  EXPECT_EQ(before, "007");
  EXPECT_EQ(Shown(3), "042");
  EXPECT_EQ(n, 42);
}

TEST_F(InputPanel, NumberFollowedByLettersIsAcceptedRightAligned) {
  int16_t n = 0;
  IP_Field f = Number(&n, kIpInt16, 6);
  std::string after_enter;
  // Enter accepts the text, rewrites it as the number it starts with and begins the same field
  // again, so the aligned form can be seen before F10 ends the panel.
  term.type(Keys({kCtrlF10, "12abc", "\r"}));
  term.when_idle([&] { after_enter = Shown(5); });
  term.type(kF10);
  EXPECT_EQ(Run(&f, 1), kIpConfirmed);
  EXPECT_EQ(after_enter, "   12");
  EXPECT_EQ(n, 12);
}

TEST_F(InputPanel, DoubleTooWideBeepsAndStaysOnTheField) {
  double d = 1.5;
  IP_Field f = Number(&d, kIpDouble, 6, 2);
  std::string start, refused;
  int bells = -1;
  term.when_idle([&] { start = Shown(5); });
  term.type(Keys({kCtrlF10, "99999", kF10}));  // "99999.00" does not fit 5 cells
  term.when_idle([&] {
    refused = Shown(5);
    bells = term.bells();
  });
  // The refused F10 left the panel on this field, so the same script can clear the text and type a
  // value that fits: 3.25 takes 4 of the 5 cells.
  term.type(Keys({kCtrlF10, "3.25", kF10}));
  EXPECT_EQ(Run(&f, 1), kIpConfirmed);
  EXPECT_EQ(start, " 1.50");
  EXPECT_EQ(refused, "99999");
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(Shown(5), " 3.25");
  EXPECT_DOUBLE_EQ(d, 3.25);
}

struct RangeCase {
  const char* name;
  uint8_t type;
  const char* typed;
};

class InputPanelRange : public InputPanel, public ::testing::WithParamInterface<RangeCase> {};

// A value outside the variable's range would be stored as another number.
TEST_P(InputPanelRange, OutOfRangeIsRefusedLikeATooWideValue) {
  const RangeCase& c = GetParam();
  int32_t value = 1;  // large enough for every type; the low bytes hold 1
  // Eleven cells hold any of the typed values, so the refusal can only come from the range and not
  // from the width.
  IP_Field f = Number(&value, c.type, 12);
  std::string refused;
  int bells = -1;
  term.type(Keys({kCtrlF10, c.typed, kF10}));
  term.when_idle([&] { refused = Shown(11), bells = term.bells(); });
  // Since F10 was refused the panel is still running, and Esc is needed to end it.
  term.type(kEsc);
  EXPECT_EQ(Run(&f, 1), kIpEscaped);
  EXPECT_EQ(refused, Padded(c.typed, 11));
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(value, 1);
}

// Each value lies one step outside its type: int16 runs from -32768 to 32767, uint16 from 0 to
// 65535, and int32 ends at 2147483647.
const RangeCase kRangeCases[] = {
    {"Int16High", kIpInt16, "32768"},      {"Int16Low", kIpInt16, "-32769"},
    {"Uint16Negative", kIpUint16, "-1"},   {"Uint16High", kIpUint16, "65536"},
    {"Int32High", kIpInt32, "2147483648"},
};

INSTANTIATE_TEST_SUITE_P(Table, InputPanelRange, ::testing::ValuesIn(kRangeCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(InputPanel, SignedThirtyTwoBitKeepsItsValue) {
  // The text takes all 11 cells including the sign, and the value needs more than 16 bits. F10
  // without any edit still sends it through text and back.
  int32_t n = -2000000000;
  IP_Field f = Number(&n, kIpInt32, 12);
  std::string shown;
  term.when_idle([&] { shown = Shown(11); });
  term.type(kF10);
  EXPECT_EQ(Run(&f, 1), kIpConfirmed);
  EXPECT_EQ(shown, "-2000000000");
  EXPECT_EQ(n, -2000000000);
}

TEST_F(InputPanel, IntFilterTakesDigitsAndMinusOnly) {
  int16_t n = 0;
  IP_Field f = Number(&n, kIpInt16, 4);
  f.edit.key_filter = IP_IntFilter;
  // The filter drops "a" and ".", with one beep each, so "-42" remains and exactly fills the 3
  // cells.
  term.type(Keys({kCtrlF10, "-a4.2", kF10}));
  EXPECT_EQ(Run(&f, 1), kIpConfirmed);
  EXPECT_EQ(n, -42);
  EXPECT_EQ(term.bells(), 2);
}

// ---------------------------------------------------------------------------
// Checks and failures.

TEST_F(InputPanel, BufferLargerThanTheFieldWarnsAndTheFieldStillRuns) {
  char buf[11] = "";
  IP_Field f = Text(buf, sizeof buf, 5);
  // The buffer could hold 10 characters but the field has 5 cells. After "abcde" the cursor stays
  // on the last cell, so "f" and then "g" replace the "e".
  term.type(Keys({"abcdefg", kF10}));
  EXPECT_EQ(Run(&f, 1), kIpConfirmed);
  EXPECT_EQ(Con_Transcript(), "ipcheck_fields Error - field[0]buffer_size - 1 > dimensions\n");
  EXPECT_STREQ(buf, "abcdg") << "the text is held to the field's cells";
}

struct RefusalCase {
  const char* name;
  int field;  // the faulty one of two
  void (*spoil)(IP_Field* f);
  const char* message;
};

class InputPanelRefusal : public InputPanel, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(InputPanelRefusal, RefusedFieldsReturn8000hWithoutDrawing) {
  const RefusalCase& c = GetParam();
  char a[6] = "ok", b[6] = "fine";
  IP_Field f[2] = {Text(a, sizeof a, 5, 1), Text(b, sizeof b, 5, 2)};
  f[0].prompt = "Prompt";
  // The case spoils one of two otherwise valid fields. With the second one spoiled, the first
  // field's prompt must still not appear, so all fields have to be checked before any drawing
  // starts.
  c.spoil(&f[c.field]);
  EXPECT_EQ(Run(f, 2), kIpRefused);
  EXPECT_EQ(Con_Transcript(), c.message);
  EXPECT_TRUE(WN_DisplayList().empty());
  EXPECT_EQ(win->at(0, 0).ch, ' ') << "nothing was written into the window";
  EXPECT_EQ(f[0].edit_buffer, nullptr);
}

// "toolong" has 7 characters where a buffer of 6 holds 5 and the null. Casting away const on a
// literal is only acceptable here because a refused field is never stored into.
const RefusalCase kRefusalCases[] = {
    {"TextLongerThanTheBuffer", 1, [](IP_Field* f) { f->pvalue = const_cast<char*>("toolong"); },
     "ipcheck_fields Error - field[1]->pvalue=is larger than field[1]->buffer_size\n"},
    {"NoVariable", 0, [](IP_Field* f) { f->pvalue = nullptr; },
     "ipcheck_fields Error - field[0]->pvalue=NULL\n"},
    {"UnknownType", 1, [](IP_Field* f) { f->edit.type = 5; },
     "ipcheck_fields Error - field[1] has an invalid field type.\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, InputPanelRefusal, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Fails the n-th allocation (counting from 1) and every one after it.
int g_fail_from = 0, g_allocs = 0;
// With g_fail_from at 2, the first call gets memory and the second and later ones get null. Both
// counters keep their values between tests, so a test sets them before it installs this function.
// Blocks it does return come from malloc, like those of the normal allocator.
void* FailingAlloc(size_t size) {
  if (++g_allocs >= g_fail_from) return nullptr;
  return std::malloc(size);
}

// The memory tests count their failing allocation from here, so a key table made of more blocks
// would need a change in this one place.
int KeyTableAllocations() {
  return 1;  // one block for the whole table
}

TEST_F(InputPanel, KeyTableWithoutMemoryGivesMinusOne) {
  char buf[4] = "";
  IP_Field f = Text(buf, sizeof buf, 3);
  // The failing call is the first one, so the panel ends before it reads a key and no script is
  // typed.
  g_allocs = 0, g_fail_from = KeyTableAllocations();
  IP_Alloc = FailingAlloc;
  EXPECT_EQ(Run(&f, 1), kIpNoKeyTable);
  EXPECT_EQ(Con_Transcript(), "\n\nIPinitKB - Failed: Memory Error\a\a\a\n");
  EXPECT_FALSE(IP_KeyTableBuilt());
  EXPECT_EQ(IP_KeyLookup(pckey::kEsc), 0) << "nothing of the partial table is kept";
  EXPECT_TRUE(WN_DisplayList().empty());
}

struct MemoryCase {
  const char* name;
  int after_key_table;  // which allocation after the key table fails
  const char* message;
};

class InputPanelMemory : public InputPanel, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(InputPanelMemory, OutOfMemoryEndsThePanelWithCode1) {
  const MemoryCase& c = GetParam();
  char buf[4] = "abc";
  IP_Field f = Text(buf, sizeof buf, 3);
  // A case value of 1 gives 1 + 1 = 2: the key table still gets its memory and the next allocation
  // fails.
  g_allocs = 0, g_fail_from = KeyTableAllocations() + c.after_key_table;
  IP_Alloc = FailingAlloc;
  term.type(kF10);
  machine.allow_unfinished_script();  // the panel ends before it reads a key
  EXPECT_EQ(Run(&f, 1), 1);
  EXPECT_EQ(Con_Transcript(), c.message);
  // The variable must keep its text at whichever step the memory ran out.
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(f.edit_buffer, nullptr) << "the edit buffer is released";
}

// The edit buffer's failure is reported at two levels, first at 06 and then at 02. The editor's
// own buffer fails without a message, so there only the return code shows it.
const MemoryCase kMemoryCases[] = {
    {"EditBuffer", 1, "Level 06  Error 1\nLevel 02  Error 1\n"},
    {"DisplayCopy", 2, "Level 03  Error 1\n"},
    {"EditorBuffer", 3, ""},
};

INSTANTIATE_TEST_SUITE_P(Table, InputPanelMemory, ::testing::ValuesIn(kMemoryCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(InputPanel, PromptOutsideTheWindowReturnsTheKitError) {
  char buf[4] = "";
  IP_Field f = Text(buf, sizeof buf, 3);
  f.prompt = "Far";
  // The window has rows 0 to 4, so row 7 lies outside it and the prompt cannot be written.
  f.prompt_row = 7;
  EXPECT_EQ(Run(&f, 1), kErrBadArgument);
  EXPECT_EQ(Con_Transcript(), "Level 01  Error 2\n");
  EXPECT_TRUE(WN_DisplayList().empty());
}

TEST_F(InputPanel, FieldThatDoesNotFitTheWindowIsNotEdited) {
  char buf[41] = "";
  // The field would cover columns 2 to 41 of a window whose last column is 39. A buffer of 41
  // bytes matches the 40 cells, so the size warning plays no part.
  IP_Field f = Text(buf, sizeof buf, 40);  // from column 2: two cells too many
  EXPECT_EQ(Run(&f, 1), kErrTooBig);
  EXPECT_EQ(f.edit_buffer, nullptr);
}

TEST_F(InputPanel, ValueWiderThanItsFieldIsNotShownCut) {
  double d = 123456.0;
  // With two decimals the value needs 9 characters, "123456.00", and the field has 5. A value too
  // wide when loaded ends the panel with an error, whereas one typed by the user only beeps and
  // keeps the field open.
  IP_Field f = Number(&d, kIpDouble, 6, 2);
  EXPECT_EQ(Run(&f, 1), kIpBadValue);
  EXPECT_EQ(Con_Transcript(), "Level 02  Error 14\n");
  EXPECT_DOUBLE_EQ(d, 123456.0);
}

}  // namespace
