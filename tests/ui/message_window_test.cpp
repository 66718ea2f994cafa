// The message window on a headless terminal: where it stands, what it shows,
// how its report scrolls and wraps, its closing wait and a break.
#include "ui/message_window.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/window.h"
#include "platform/bios/keyboard_queue.h"
#include "platform/term/headless_terminal.h"
#include "platform/user_io/user_io.h"
#include "tests/support/build_dir.h"
#include "tests/support/headless_machine.h"
#include "tests/support/screen_text.h"
#include "ui/abort.h"
#include "ui/display.h"
#include "ui/entry_panels.h"
#include "ui/key_lines.h"
#include "ui/screen_file.h"

namespace {

// The frame of screen 17 at row 6, column 2; the area inside it.
constexpr int kFrameTop = 6, kFrameLeft = 2, kFrameRight = 76, kFrameBottom = 17;
// The numbers hang together: the area covers columns 3 to 75 and rows 9 to 16, just inside the
// frame's right line at 76 and bottom line at 17. A title starting at column 4 has 72 columns
// before it would reach the right line.
constexpr int kTitleRow = 7, kTitleCol = 4;
constexpr int kAreaTop = 9, kAreaLeft = 3, kAreaRows = 8, kAreaCols = 73;
constexpr char kHitAnyKey[] = "Hit Any Key to Continue.";

// Loads the built screen file into the program's own table before each test, since the message
// window takes its frame from there. Title and message colours get different values, so an
// attribute check can tell which of the two was used. The stop flags are global and are therefore
// reset around the tests.
class MessageWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Attr_Table[15] = 0x1E;  // title
    Attr_Table[24] = 0x1B;  // messages
    Esc_Request = 0;
    User_Abort = 0;
    FILE* f = fopen(Build_File("cfs_c.nvw").c_str(), "rb");
    // A failed assertion in SetUp keeps the test body from running, so the tests can rely on the
    // table being loaded.
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(NVW_ReadScreenStream(f, &NVW_Table), 1);
    fclose(f);
  }
  void TearDown() override {
    NVW_FreeScreens(NVW_Table);
    Esc_Request = 0;
  }
  // A row of the message area as the screen shows it, blanks at the end cut.
  static std::string Area_Row(int row) {
    std::string text = Screen_Text(kAreaTop + row, kAreaLeft, kAreaCols);
    // For a row of blanks only, find_last_not_of gives npos. Adding 1 wraps it to 0, and the whole
    // row is erased, leaving "".
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  HeadlessMachine machine;
  HeadlessTerminal& term = machine.term;
};

TEST_F(MessageWindow, OpensOnScreen17WithTitleAndReportsInsideTheFrame) {
  // A window of the caller's own makes it visible whether opening, printing and closing hand the
  // current window back.
  Window caller = WN_Create(3, 10, 0x07);
  WN_Select(caller);
  Window saved = nullptr;
  Window frame = Msg_Open(&saved, "Protect File (C:\\DATA\\A.TXT)");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(saved, caller);
  EXPECT_NE(Message_Area, nullptr);
  // This text has no newline, so the next print continues on the same row and the two are expected
  // as one line.
  Msg_Print("Protecting %s\\%s. ", "C:\\DATA", "A.TXT");
  Msg_Print("Done.\n");
  EXPECT_EQ(WN_Current(), caller) << "printing leaves the caller's window current";
  bool seen = false;
  // The check runs inside Msg_Close, at its wait for a key, when the report and the closing line
  // are both on the screen. The flag proves that it ran at all, as a close that did not wait would
  // skip these expectations.
  term.when_idle([&] {
    // Frame characters are code page 437 bytes: C9h is the double upper left corner and BCh the
    // double lower right one.
    EXPECT_EQ(Screen_Text(kFrameTop, kFrameLeft, 1), "\xC9") << Screen_Dump();
    EXPECT_EQ(Screen_Text(kFrameBottom, kFrameRight, 1), "\xBC");
    EXPECT_EQ(Screen_Text(kTitleRow, kTitleCol, 28), "Protect File (C:\\DATA\\A.TXT)");
    EXPECT_TRUE(Screen_AttrIs(kTitleRow, kTitleCol, 28, 0x1E));
    EXPECT_EQ(Area_Row(0), "Protecting C:\\DATA\\A.TXT. Done.");
    EXPECT_TRUE(Screen_AttrIs(kAreaTop, kAreaLeft, kAreaCols, 0x1B));
    EXPECT_EQ(Area_Row(1), "");
    // The report ended with a newline, which left row 1 empty. The closing line stands below that
    // gap.
    EXPECT_EQ(Area_Row(2), kHitAnyKey);
    seen = true;
  });
  term.type("q");
  Msg_Close(saved);
  EXPECT_TRUE(seen) << "the closing line waits for a key";
  EXPECT_EQ(Kbq_Count(), 0) << "the key that closed it is taken";
  EXPECT_EQ(Message_Area, nullptr);
  EXPECT_TRUE(WN_DisplayList().empty());
  EXPECT_EQ(WN_Current(), caller);
  EXPECT_EQ(Esc_Request, 0);
  WN_Destroy(caller);
}

TEST_F(MessageWindow, RowTwentyFourNamesTheKeysOfTheWorkThenOfTheWait) {
  Key_Line caller(kKeysSubMenu);
  // Brings the screen up to date before it is read, so that the text kept for the final comparison
  // really holds the caller's key line.
  Kit_Compose();
  const std::string before = Screen_Text(24);
  Window saved = nullptr;
  ASSERT_NE(Msg_Open(&saved, "Protect File (C:\\A.TXT)"), nullptr);
  Msg_Print("Warning:\n%s already exists,OverWrite?\n", "C:\\A.CLF");
  // Runs while Ask_YesNo waits for its answer, so it sees the key line of the work. The second
  // check below runs at the closing wait, when that line must have given way to the other.
  term.when_idle([] {
    EXPECT_NE(Screen_Text(24).find("Esc Stop   y n Answer when asked"), std::string::npos)
        << Screen_Dump();
    EXPECT_EQ(Screen_Attr(24, 3), 0x34) << "key names stand out";
  });
  term.type("y");
  int16_t answer = 0;
  ASSERT_EQ(Ask_YesNo(&answer), 0);
  EXPECT_EQ(answer, 1);
  term.when_idle([] {
    EXPECT_NE(Screen_Text(24).find("Any key Continue"), std::string::npos) << Screen_Dump();
    EXPECT_EQ(Screen_Text(24).find("Esc Stop"), std::string::npos);
  });
  term.type("\r");
  Msg_Close(saved);
  Kit_Compose();
  EXPECT_EQ(Screen_Text(24), before) << "the caller's line is back";
}

TEST_F(MessageWindow, TitleIsCutAndNeverLingersIntoTheNextWindow) {
  // The title has 16 + 70 = 86 characters, 14 more than the 72 columns that fit.
  const std::string long_title = "Copy File(s) to " + std::string(70, 'P');
  struct Case {
    const char* title;
    std::string shown;
  } cases[] = {
      {long_title.c_str(), long_title.substr(0, 72)},  // the frame's right line stays
      {nullptr, ""},                                   // the last title is gone
      {"Rename File", "Rename File"},
  };
  // The order of the cases matters: the null title comes right after the longest one, so anything
  // left over from the previous window would show.
  for (const Case& c : cases) {
    Window saved = nullptr;
    ASSERT_NE(Msg_Open(&saved, c.title), nullptr);
    term.when_idle([&] {
      std::string row = Screen_Text(kTitleRow, kTitleCol, 72);
      EXPECT_EQ(row.erase(row.find_last_not_of(' ') + 1), c.shown) << Screen_Dump();
      EXPECT_EQ(Screen_Text(kTitleRow, kFrameRight, 1), "\xBA") << "right frame line";
    });
    term.type("\r");
    Msg_Close(saved);
  }
}

TEST_F(MessageWindow, LongReportScrollsWithinTheArea) {
  Window saved = nullptr;
  ASSERT_NE(Msg_Open(&saved, "Protect Directory (C:\\WORK\\*.*)"), nullptr);
  // Twelve report lines, an empty line, the closing line and the empty line after it make 15 rows.
  // The area has 8, so the first 7 scroll away and FILE08 becomes the top row.
  for (int i = 1; i <= 12; ++i) Msg_Print("Protecting C:\\WORK\\FILE%02d.TXT. Done.\n", i);
  term.when_idle([&] {
    for (int row = 0; row < 5; ++row) {
      char line[64];
      snprintf(line, sizeof line, "Protecting C:\\WORK\\FILE%02d.TXT. Done.", 8 + row);
      EXPECT_EQ(Area_Row(row), line) << Screen_Dump();
    }
    EXPECT_EQ(Area_Row(5), "");
    EXPECT_EQ(Area_Row(6), kHitAnyKey);
    EXPECT_EQ(Area_Row(7), "");
    EXPECT_FALSE(Screen_Find("FILE07", nullptr, nullptr)) << "scrolled out of the area";
    // C8h and CDh are the double lower left corner and line, and C4h is the single line above the
    // area. Scrolling must move the rows of the area and leave these where they are.
    EXPECT_EQ(Screen_Text(kFrameBottom, kFrameLeft, 2), "\xC8\xCD") << "frame below untouched";
    EXPECT_EQ(Screen_Text(kAreaTop - 1, kAreaLeft, 2), "\xC4\xC4") << "frame above untouched";
  });
  term.type(" ");
  Msg_Close(saved);
}

TEST_F(MessageWindow, LongLinesWrapAtTheAreaEdge) {
  // Fills a row to its last column. The newline that follows must not leave an empty row, so
  // "next" is expected directly below.
  const std::string exact(kAreaCols, 'E');
  const std::string wide = std::string(kAreaCols, 'W') + "tail of a long path";
  // More than the kit formats in one go: still shown to its end.
  const std::string huge = std::string(2990, '.') + "\nEND-OF-TEXT!";
  struct Case {
    std::string text;
    std::vector<std::string> rows;  // the area's first rows
  } cases[] = {
      {exact + "\n" + "next", {exact, "next"}},
      {wide + "\n", {std::string(kAreaCols, 'W'), "tail of a long path"}},
  };
  for (const Case& c : cases) {
    Window saved = nullptr;
    ASSERT_NE(Msg_Open(&saved, "Wrap"), nullptr);
    Msg_Print("%s", c.text.c_str());
    term.when_idle([&] {
      for (size_t row = 0; row < c.rows.size(); ++row)
        EXPECT_EQ(Area_Row(static_cast<int>(row)), c.rows[row]) << Screen_Dump();
      // Column 76 is the first one right of the area. A line that ran on instead of wrapping would
      // overwrite the frame there.
      EXPECT_EQ(Screen_Text(kAreaTop, kFrameRight, 1), "\xBA") << "never past the area";
    });
    term.type("\r");
    Msg_Close(saved);
  }
  Window saved = nullptr;
  ASSERT_NE(Msg_Open(&saved, "Wrap"), nullptr);
  Msg_Print("%s", huge.c_str());
  term.when_idle([&] {
    int row = 0, col = 0;
    ASSERT_TRUE(Screen_Find("END-OF-TEXT!", &row, &col)) << Screen_Dump();
    EXPECT_EQ(col, kAreaLeft);
    EXPECT_EQ(row, kAreaTop + 5) << "the row above the blank line before the wait line";
  });
  term.type("\r");
  Msg_Close(saved);
}

TEST_F(MessageWindow, ABreakEndsTheClosingWaitAndAsksTheViewerToStop) {
  struct Case {
    const char* name;
    bool break_before;  // a break arrived while the operation ran
    const char* typed;  // at the wait; null: nothing
    int esc_request;
  } cases[] = {
      {"Esc at the wait is any key", false, "\x1b", 0},
      {"Ctrl-C at the wait", false, "\x03", 1},
      {"break during the work", true, nullptr, 1},
  };
  for (const Case& c : cases) {
    // Both flags outlast the window, so without this a break from one case would still count in
    // the next.
    Break_Flag = 0;
    Esc_Request = 0;
    Window saved = nullptr;
    ASSERT_NE(Msg_Open(&saved, "Unprotect"), nullptr) << c.name;
    Msg_Print("Restoring C:\\A.TXT. ");
    // raise returns only after the signal handler has run, so the break is already noted when
    // Msg_Close starts. No key is scripted for this case, hence the close must not wait for one.
    if (c.break_before) raise(SIGINT);
    if (c.typed) {
      term.when_idle([] { EXPECT_TRUE(Screen_Find(kHitAnyKey, nullptr, nullptr)); });
      term.type(c.typed);
    }
    Msg_Close(saved);
    EXPECT_EQ(Esc_Request, c.esc_request) << c.name;
    // Closing passes the break on through Esc_Request but does not clear Break_Flag. A plain Esc
    // sets neither.
    EXPECT_EQ(Break_Flag, c.esc_request) << c.name;
    EXPECT_EQ(Message_Area, nullptr) << c.name;
    EXPECT_TRUE(WN_DisplayList().empty()) << c.name;
    // Removes keys a case may have left unread, as they would end the next case's wait too early.
    Kbq_Flush();
  }
}

TEST_F(MessageWindow, OnlyOneMessageWindowAtATime) {
  Window saved = nullptr, second = nullptr;
  ASSERT_NE(Msg_Open(&saved, "First"), nullptr);
  Window area = Message_Area;
  // The refused call must leave the first window in charge, so the area is compared with the one
  // noted before. Only the first window is closed afterwards.
  EXPECT_EQ(Msg_Open(&second, "Second"), nullptr);
  EXPECT_EQ(Message_Area, area);
  term.when_idle([] {
    EXPECT_TRUE(Screen_Find("First", nullptr, nullptr));
    EXPECT_FALSE(Screen_Find("Second", nullptr, nullptr));
  });
  term.type("\r");
  Msg_Close(saved);
}

TEST_F(MessageWindow, WithoutTheScreenNothingOpensAndNothingWaits) {
  // Freeing the program's table also sets NVW_Table to null, so there is no frame to open.
  // TearDown later makes the same call with that null pointer.
  NVW_FreeScreens(NVW_Table);
  Window saved = nullptr;
  EXPECT_EQ(Msg_Open(&saved, "Protect File"), nullptr);
  EXPECT_EQ(Message_Area, nullptr);
  EXPECT_TRUE(WN_DisplayList().empty());
  Msg_Print("dropped\n");  // no window: nowhere to go
  Msg_Close(saved);        // returns at once: the script has no key for it
}

TEST_F(MessageWindow, SinkOfTheMenusWritesThroughTheWindow) {
  Menu_User_Io menu;
  // One sink pointer is used throughout. Where its text goes depends on whether the window is open
  // at the time of the call, so code holding the pointer need not fetch it again.
  Message_Sink* sink = menu.io().messages;
  ASSERT_NE(sink, nullptr);
  Sink_Printf(sink, "before the window\r\n");
  ASSERT_TRUE(menu.window().Open("UnProtect Cofferlok (C:\\SAFE.CLF)"));
  EXPECT_TRUE(menu.window().is_open());
  Sink_Printf(sink, "Restoring %s. ", "C:\\NOTES.TXT");
  sink->Put("Done.\n");
  term.when_idle([&] {
    EXPECT_EQ(Area_Row(0), "Restoring C:\\NOTES.TXT. Done.") << Screen_Dump();
    EXPECT_EQ(Screen_Text(kTitleRow, kTitleCol, 33), "UnProtect Cofferlok (C:\\SAFE.CLF)");
    int row = 0;
    ASSERT_TRUE(Screen_Find("before the window", &row, nullptr)) << "went to the console";
    // Text written before the opening stays on the console part of the screen, above the frame,
    // and does not move into the report.
    EXPECT_LT(row, kFrameTop);
    EXPECT_EQ(Area_Row(2), kHitAnyKey);
  });
  term.type("y");
  // Closing through the window object waits for a key like Msg_Close does, which is why a key was
  // typed before.
  menu.window().Close();
  EXPECT_FALSE(menu.window().is_open());
  EXPECT_TRUE(WN_DisplayList().empty());
}

TEST_F(MessageWindow, SinkGoingAwayOpenTakesTheWindowDownWithoutWaiting) {
  Window caller = WN_Create(3, 10, 0x07);
  WN_Select(caller);
  {
    // The inner block ends the sink's life while its window is open, so the destructor has to take
    // the window down and make the caller's window current again.
    Message_Window_Sink sink;
    ASSERT_TRUE(sink.Open("Protect File"));
    EXPECT_FALSE(sink.Open("again")) << "one window per sink";
    sink.Put("Protecting C:\\A.TXT. ");
  }  // no key in the script: a wait here would end the test with a break
  EXPECT_EQ(Message_Area, nullptr);
  EXPECT_TRUE(WN_DisplayList().empty());
  EXPECT_EQ(WN_Current(), caller);
  // A wait without a scripted key would have ended in a break, so a clear flag shows that the
  // destructor did not wait.
  EXPECT_EQ(Break_Flag, 0);
  WN_Destroy(caller);
}

}  // namespace
