// The printer messages: their texts with the replaced drive letters and
// program name, and the window they are shown in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_stream.h"
#include "print/printer_setup_message.h"
#include "tests/support/build_dir.h"
#include "tests/support/headless_machine.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"
#include "ui/display.h"
#include "ui/key_lines.h"
#include "ui/screen_file.h"

namespace {

// Copies the texts at once, because the pointers lead to shared buffers that a later call for the
// same group may rewrite.
std::vector<std::string> Lines(int group, char drive) {
  const char* lines[7];
  int n = PRN_Msg_Lines(group, drive, lines);
  return std::vector<std::string>(lines, lines + n);
}

TEST(PrinterMessage, DriveLettersGoIntoTheirPlaces) {
  EXPECT_EQ(Lines(0, 'D')[2], "Files on it into drive D and press the <ENTER> key");
  EXPECT_EQ(Lines(1, 'A')[0], "Please insert previous disk into drive A and");
  // The first 25 characters hold the program name, which depends on the last PRN_Msg_SetProgram,
  // so they are skipped.
  EXPECT_EQ(Lines(2, 'Z')[1].substr(25), "into drive Z and press the");
  // The texts keep the last replacement.
  const char* lines[7];
  // Both sets of pointers are held together here: filling in drive C for group 0 must not disturb
  // the B already placed in group 1.
  PRN_Msg_Lines(1, 'B', lines);
  PRN_Msg_Lines(0, 'C', lines + 3);
  EXPECT_EQ(std::string(lines[0]), "Please insert previous disk into drive B and");
}

TEST(PrinterMessage, ProgramNameIsPaddedToEightWithItsExtension) {
  struct Case {
    const char* prog_name;
    const char* line;
  } cases[] = {
      {"COFR.EXE", "disk with 'COFR    .EXE' into drive C and press the"},
      {"COFFERLO.EXE", "disk with 'COFFERLO.EXE' into drive C and press the"},
      {"CL.COM", "disk with 'CL      .COM' into drive C and press the"},
      {"COFFER~1", "disk with 'COFFER~1    ' into drive C and press the"},
  };
  // A short name is padded to eight, "CL" with six blanks; a name without an extension gets four
  // blanks where it would stand.
  for (const Case& c : cases) {
    PRN_Msg_SetProgram(c.prog_name);
    EXPECT_EQ(Lines(2, 'C')[1], c.line) << c.prog_name;
  }
}

TEST(PrinterMessage, StatusGroupsEndWithTheProblemLines) {
  std::vector<std::string> problem = Lines(9, ' ');
  ASSERT_EQ(problem.size(), 3u);
  const char* first[] = {"The printer is off line.", "The printer is out of paper.",
                         "The printer is off / printer not connected."};
  // Groups 5 to 7 have one line of their own followed by the three lines that group 9 shows alone.
  for (int group = 5; group <= 7; ++group) {
    std::vector<std::string> lines = Lines(group, ' ');
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], first[group - 5]);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), problem);
  }
}

class PrinterMessageWindow : public ::testing::Test {
 protected:
  // The window takes its colour from this entry; a known value lets the tests find its edges on
  // the screen.
  void SetUp() override { Attr_Table[29] = 0x4E; }
  HeadlessMachine machine;
  // Declared after machine because it refers into it, and members are initialised in order of
  // declaration.
  HeadlessTerminal& term = machine.term;
};

TEST_F(PrinterMessageWindow, LinesCentredFromTheThirdRowAtRowEightColumnFour) {
  Window w = PRN_Msg_Window();
  ASSERT_NE(w, nullptr);
  term.when_idle([] {
    std::string line = "Error - Unable to Initialize printer.  If the problem";
    // The line has 53 characters, so (71 - 53) / 2 = 9 columns stay free on its left and it starts
    // at column 13. The window begins at row 8, which makes row 10 its third.
    int col = 4 + (71 - static_cast<int>(line.size())) / 2;
    EXPECT_EQ(Screen_Text(10, col, static_cast<int>(line.size())), line) << Screen_Dump();
    EXPECT_EQ(Screen_Text(12, 4, 71).find("or press the <ESC> key to abort."), 19u);
    EXPECT_TRUE(Screen_AttrIs(8, 4, 71, 0x4E));
    EXPECT_TRUE(Screen_AttrIs(15, 4, 71, 0x4E));
    EXPECT_FALSE(Screen_AttrIs(16, 4, 1, 0x4E)) << "eight rows";
    EXPECT_FALSE(Screen_AttrIs(8, 75, 1, 0x4E)) << "71 columns";
  });
  term.type("x");  // ignored
  term.type(kEsc);
  EXPECT_EQ(PRN_Message(w, 0, 3, ' '), 0);
  EXPECT_FALSE(w->shown) << "taken off the display";
  WN_Destroy(w);
}

// Row 24 names the message's own keys while it waits, not the menu's below.
TEST_F(PrinterMessageWindow, KeyLineNamesTheKeysTheMessageTakes) {
  std::string message, file;
  // Maps drive C to the root of the host, so the path of the screen file can be written as a DOS
  // path.
  ASSERT_EQ(Dos_InitFrom("C=/", "", "/", &message), 0) << message;
  ASSERT_TRUE(Dos_FromHostPath(Build_File("cfs_c.nvw"), &file));
  ASSERT_TRUE(NVW_ReadScreens(file.c_str(), &NVW_Table));
  struct Case {
    int any_key, group;
    const char* keys;
    const char* line;
  } cases[] = {
      {1, 4, "x", "   Any key Continue"},
      {0, 5, "\r", "   Enter Retry   Esc Abort"},
      {0, 3, "\x1b", "   Enter Retry   Esc Abort"},
  };
  Window w = PRN_Msg_Window();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    // Lives until the end of the round, so the menu's line lies under the message's and must be
    // there again once the message has gone.
    Key_Line menu(kKeysSubMenu);
    // Screen_Text reads the composed screen, so the new line has to be drawn before it is read,
    // and again after the message.
    Kit_Compose();
    std::string menu_line = Screen_Text(24), line;
    term.when_idle([&] { line = Screen_Text(24); });
    term.type(c.keys);
    PRN_Message(w, c.any_key, c.group, ' ');
    Kit_Compose();
    EXPECT_EQ(line, std::string(c.line) + std::string(80 - std::strlen(c.line), ' '));
    EXPECT_EQ(Screen_Text(24), menu_line) << "the menu's line comes back";
    EXPECT_EQ(WN_DisplayList().size(), 1u) << "the key line goes with the message";
  }
  WN_Destroy(w);
  NVW_FreeScreens(NVW_Table);
  // The table is global, so it must not keep pointing at freed screens.
  NVW_Table = nullptr;
}

TEST_F(PrinterMessageWindow, AnswersByKey) {
  struct Case {
    int any_key;
    const char* keys;
    int answer;
  } cases[] = {
      {0, "\r", 1}, {0, "\x1bOM", 1}, {0, "a \x1b", 0}, {1, "a", 1}, {1, "\x1b", 1},
  };
  Window w = PRN_Msg_Window();
  for (const Case& c : cases) {
    term.type(c.keys);
    EXPECT_EQ(PRN_Message(w, c.any_key, 9, ' '), c.answer) << c.keys;
  }
  WN_Destroy(w);
}

}  // namespace
