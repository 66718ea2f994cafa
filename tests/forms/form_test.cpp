// Forms run on the headless terminal: keys as a terminal sends them, the
// buffers and the screen read back afterwards.
#include "forms/form.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "platform/bios/bios.h"
#include "tests/support/headless_machine.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"

namespace {

constexpr const char* kBackspace = "\x7f";
constexpr const char* kDel = "\x1b[3~";

// The form lies at screen row 5, column 10; its message line at row 20.
constexpr int kFormRow = 5, kFormCol = 10;

// Counted by the field hooks and shared by the tests; building a Two_Fields sets both back to
// zero.
int Exit_Calls = 0, Validate_Calls = 0;

// Changes the field's text in place, so it must redraw the field itself to show the capitals. The
// cast to unsigned char is needed because toupper is undefined for negative char values, which
// CP437 letters above 0x7F can be.
int Upper(Form* form, Form_Field* field) {
  ++Validate_Calls;
  for (char& c : field->text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Form_DrawField(form, field);
  return 1;
}

// Refuses drive B, as a drive check would, and says so.
int No_Drive_B(Form* form, Form_Field* field) {
  ++Exit_Calls;
  if (field->text[0] != 'B') return 1;
  Form_MsgShow(form->msg, "No drive B");
  return 0;
}

// A form with two fields, its message line and the buffers it edits. Each buffer has room for its
// picture and the NUL: "A:" needs 3 bytes and "X:\XXXXXX" needs 10. A longer picture needs a
// longer buffer.
struct Two_Fields {
  char drive[3] = "C:";
  char path[10] = "C:\\DOS";
  Form_MsgLine* msg = Form_MsgCreate(20, 10, 40, 0x1E);
  Form* form = Form_Create(kFormRow, kFormCol, 6, 40, 0x17, 0x70);
  Two_Fields() {
    Exit_Calls = Validate_Calls = 0;
    Form_AddText(form, 0, kFormCentre, "Where");
    Form_AddField(form, 1, 2, "Drive: ", "A:", drive, "Help for the drive", Upper, No_Drive_B);
    Form_AddField(form, 3, 2, "Path:  ", "X:\\XXXXXX", path, "Help for the path", Upper,
                  No_Drive_B);
    Form_SetMsgLine(form, msg);
  }
  // The form goes first because it still holds a pointer to the message line.
  ~Two_Fields() {
    Form_Free(form);
    Form_MsgFree(msg);
  }
  int run() {
    Form_Display(form);
    return Form_Run(form);
  }
};

// One script of keys and what it must leave: the result of the run, both buffers and the number of
// bells.
struct Key_Case {
  const char* name;
  std::string keys;
  int result;
  const char* drive;
  const char* path;
  int bells;
};

std::string K(std::initializer_list<const char*> parts) {
  std::string s;
  for (const char* p : parts) s += p;
  return s;
}

class FormKeys : public ::testing::TestWithParam<Key_Case> {};

// The whole script is queued before the form runs, since run() returns only when the form has
// ended.
TEST_P(FormKeys, EditsAndEnds) {
  const Key_Case& c = GetParam();
  HeadlessMachine machine;
  Two_Fields f;
  machine.term.type(c.keys);
  EXPECT_EQ(f.run(), c.result);
  EXPECT_STREQ(f.drive, c.drive);
  EXPECT_STREQ(f.path, c.path);
  EXPECT_EQ(machine.term.bells(), c.bells);
}

// Typing overwrites at the cursor, which steps over the fixed ":\". In CursorSkipsFixedCharacters,
// Tab puts it on the C of C:\DOS; "d" replaces that, the cursor lands on the D and "x" gives
// D:\XOS. In FullFieldRefusesMore, DOS and "abc" fill the six free places, so "d" rings once. In
// BackspaceNeverCrossesFixedCharacters, the drive letter turns blank instead of pulling DOS to the
// left. EscLeavesBuffersAlone shows that edits reach the buffers only when the form is completed.
INSTANTIATE_TEST_SUITE_P(
    Scripts, FormKeys,
    ::testing::Values(
        Key_Case{"AcceptShown", K({kEnter, kEnter}), 0, "C:", "C:\\DOS", 0},
        Key_Case{"TypingOverwritesAndIsUpperCased", K({"d", kEnter, "e", kEnter}), 0,
                 "D:", "E:\\DOS", 0},
        Key_Case{"CursorSkipsFixedCharacters", K({kTab, "dx", kEnter}), 0, "C:", "D:\\XOS", 0},
        Key_Case{"EndAppends", K({kEnter, kEnd, "bin", kEnter}), 0, "C:", "C:\\DOSBIN", 0},
        Key_Case{"BackspaceDeletesBeforeCursor", K({kEnter, kEnd, kBackspace, kEnter}), 0,
                 "C:", "C:\\DO", 0},
        Key_Case{"DelClosesGapWithinItsRun", K({kEnter, kRight, kDel, kEnter}), 0, "C:", "C:\\OS",
                 0},
        Key_Case{"BackspaceNeverCrossesFixedCharacters", K({kEnter, kRight, kBackspace, kEnter}), 0,
                 "C:", " :\\DOS", 0},
        Key_Case{"HomeAndLeft", K({kEnter, kEnd, kLeft, "z", kHome, "e", kEnter}), 0,
                 "C:", "E:\\DOZ", 0},
        Key_Case{"LetterPictureRefusesDigit", K({"5", kEnter, kEnter}), 0, "C:", "C:\\DOS", 1},
        Key_Case{"FullFieldRefusesMore", K({kEnter, kEnd, "abc", "d", kEnter}), 0,
                 "C:", "C:\\DOSABC", 1},
        Key_Case{"BackspaceAtStartRings", K({kBackspace, kEnter, kEnter}), 0, "C:", "C:\\DOS", 1},
        Key_Case{"TabWrapsToFirstField", K({kTab, kTab, "e", kEnter, kEnter}), 0, "E:", "C:\\DOS",
                 0},
        Key_Case{"ShiftTabGoesBack", K({kTab, kShiftTab, "f", kF10}), 0, "F:", "C:\\DOS", 0},
        Key_Case{"F10CompletesFromFirstField", K({"g", kF10}), 0, "G:", "C:\\DOS", 0},
        Key_Case{"EscLeavesBuffersAlone", K({"g", kTab, "h", kEsc}), kFormEsc, "C:", "C:\\DOS", 0},
        Key_Case{"RefusedExitKeepsCursor", K({"b", kEnter, "c", kEnter, kEnter}), 0,
                 "C:", "C:\\DOS", 0}),
    [](const ::testing::TestParamInfo<Key_Case>& param) { return param.param.name; });

TEST(Form, DrawsTextsPromptsFieldsAndHelp) {
  HeadlessMachine machine;
  Two_Fields f;
  Form_AddBox(f.form, 4, 0, 2, 40);
  machine.term.when_idle([&] {
    // Centring 5 letters in 40 columns leaves 35 blanks; the odd one goes to the right, 17 before
    // and 18 after.
    EXPECT_EQ(Screen_Text(kFormRow, kFormCol, 40),
              std::string(17, ' ') + "Where" + std::string(18, ' '));
    EXPECT_EQ(Screen_Text(kFormRow + 1, kFormCol + 2, 9), "Drive: C:");
    EXPECT_EQ(Screen_Text(kFormRow + 3, kFormCol + 2, 16), "Path:  C:\\DOS   ");
    // The field starts at column 9 of the form, 2 for the prompt's column plus 7 for its text, and
    // the colour covers all 9 places of the picture, not just the 6 in use.
    EXPECT_TRUE(Screen_AttrIs(kFormRow + 3, kFormCol + 9, 9, 0x70));
    EXPECT_EQ(Screen_Text(kFormRow + 4, kFormCol, 3), "\xDA\xC4\xC4");
    // The box starts at form row 4 and is 2 rows high, so its bottom right corner is in row 5,
    // column 39.
    EXPECT_EQ(Screen_Text(kFormRow + 5, kFormCol + 38, 2), "\xC4\xD9");
    EXPECT_EQ(Form_MsgText(f.msg), "Help for the drive");
    EXPECT_EQ(Screen_Text(20, 10, 40),
              std::string(11, ' ') + "Help for the drive" + std::string(11, ' '));
  });
  machine.term.type(kTab);
  machine.term.when_idle([&] { EXPECT_EQ(Form_MsgText(f.msg), "Help for the path"); });
  machine.term.type(kEsc);
  EXPECT_EQ(f.run(), kFormEsc);
}

TEST(Form, RefusedExitLeavesItsMessageAndTheCursor) {
  HeadlessMachine machine;
  Two_Fields f;
  machine.term.type(K({"b", kEnter}));
  machine.term.when_idle([&] {
    EXPECT_EQ(Form_MsgText(f.msg), "No drive B");
    EXPECT_EQ(f.form->current, 0);
    EXPECT_EQ(Screen_Text(kFormRow + 1, kFormCol + 9, 2), "B:");
  });
  machine.term.type(kEsc);
  EXPECT_EQ(f.run(), kFormEsc);
  // The refused Enter asked the exit hook once; leaving with Esc does not ask it again.
  EXPECT_EQ(Exit_Calls, 1);
  // Once for the letter typed: the text changed once.
  EXPECT_EQ(Validate_Calls, 1);
}

TEST(Form, F10StopsAtALaterFieldItsHookRefuses) {
  HeadlessMachine machine;
  Two_Fields f;
  // Set before the form is displayed, so the bad drive is there without being typed. F10 on the
  // first field must still check the second one and stop there.
  strcpy(f.path, "B:\\DOS");
  machine.term.type(kF10);
  machine.term.when_idle([&] {
    EXPECT_EQ(f.form->current, 1);
    EXPECT_EQ(Form_MsgText(f.msg), "No drive B");
  });
  // The cursor waits at the start of the refused field, so "c" replaces the B and the second F10
  // goes through.
  machine.term.type(K({"c", kF10}));
  EXPECT_EQ(f.run(), 0);
  EXPECT_STREQ(f.path, "C:\\DOS");
}

TEST(Form, BreakLeavesLikeEsc) {
  HeadlessMachine machine;
  Two_Fields f;
  // Byte 0x03 is what a terminal sends for Ctrl-C. The D typed before it is dropped, as with Esc.
  machine.term.type(K({"d", "\x03"}));
  EXPECT_EQ(f.run(), kFormEsc);
  EXPECT_STREQ(f.drive, "C:");
}

TEST(Form, PopupShowsItsTextUntilRemoved) {
  HeadlessMachine machine;
  Window popup = Form_Popup(24, 10, 6, "Hello", 0x4F);
  // No form is running to wait for keys here, so the test calls the BIOS service itself before it
  // reads the screen.
  Bios_Service(0);
  EXPECT_EQ(Screen_Text(24, 10, 6), "Hello ");
  EXPECT_TRUE(Screen_AttrIs(24, 10, 6, 0x4F));
  Form_PopupRemove(popup);
  Bios_Service(0);
  EXPECT_EQ(Screen_Text(24, 10, 6), "      ");
}

}  // namespace
