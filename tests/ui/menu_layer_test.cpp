// The menu layer over the kit: running, keeping and failing menus.
#include "ui/menu_layer.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/window.h"
#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "platform/term/headless_terminal.h"
#include "platform/term/program_exit.h"
#include "tests/support/headless_machine.h"
#include "tests/support/screen_text.h"
#include "ui/help_topics.h"

namespace {

// Runs menus on a headless terminal and checks what they return, show and leave behind. A test
// builds a menu from local items, queues keys and idle checks on the terminal in the order they
// should happen, and then calls MU_Popup, which works through that script until the menu ends.
// Item handlers decide the outcome: a zero result keeps the menu running, another value ends it
// and is returned. Fatal errors surface as a ProgramExit exception, which a helper turns into a
// plain number.
class MenuLayer : public ::testing::Test {
 protected:
  HeadlessMachine machine;
  HeadlessTerminal& term = machine.term;
};

// Handlers are plain functions without captures, so the count has to live outside the test. It
// carries over between tests and must be zeroed before use.
int calls = 0;
int Keep(MU_KeyRec*, MU_Pos*, void*) {
  ++calls;
  return 0;
}
// The result is never zero for a valid row, so the menu ends, and it tells which item ran: row 0
// gives 10, row 1 gives 11. That keeps it apart from the -1 of Esc.
int Close(MU_KeyRec*, MU_Pos* pos, void*) {
  return 10 + pos->row;
}

// The window stands at row 5, column 10, with one row per item and 12 columns. An item at row 1,
// column 1 therefore appears at screen row 6, column 11, the place the attribute checks look at.
MU_Menu Vertical(MU_Item* items, uint16_t count, uint16_t flags = kMuPulldown) {
  return MU_Menu{count,   flags,   5,       10,         static_cast<int16_t>(count),
                 12,      items,   nullptr, "testmenu", nullptr,
                 nullptr, nullptr, nullptr, 0x3014};
}

// Gives the exit code if the call ended the program and -1 if it returned normally, so a call that
// fails to fail does not pass for code 1.
int ExitCode(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const ProgramExit& e) {
    return e.code;
  }
  return -1;
}

TEST_F(MenuLayer, EscLeavesAPulldownWithMinusOne) {
  MU_Item items[] = {{-1, -1, " One ", Close, "Oo"}, {-1, -1, " Two ", Close, "Tt"}};
  MU_Menu menu = Vertical(items, 2);
  term.type("\x1b");
  EXPECT_EQ(MU_Popup(&menu, 0x17, 0x30, 0x17, 0x17), -1);
  EXPECT_EQ(menu.handle, nullptr) << "a pull-down is not kept";
  EXPECT_TRUE(WN_DisplayList().empty());
}

TEST_F(MenuLayer, ComputedPositionsAreWrittenBackAndHotKeysOnlyMove) {
  MU_Item items[] = {{-1, -1, " One ", Close, "Oo"}, {-1, -1, " Two ", Close, "Tt"}};
  MU_Menu menu = Vertical(items, 2);
  term.type("t");
  // Queued between the two keys, this sees the state after "t" alone: the second item is
  // highlighted but its handler has not run. Only the Enter that follows yields 11.
  term.when_idle([] { EXPECT_TRUE(Screen_AttrIs(6, 11, 5, 0x30)) << Screen_Dump(); });
  term.type("\r");
  EXPECT_EQ(MU_Popup(&menu, 0x17, 0x30, 0x17, 0x17), 11);
  EXPECT_EQ(items[0].row, 0);
  EXPECT_EQ(items[1].row, 1);
  EXPECT_EQ(items[1].col, 1);
}

TEST_F(MenuLayer, HorizontalColumnsAdvanceByTextPlusTwo) {
  MU_Item items[] = {{-1, -1, "AB", Close, nullptr},
                     {-1, -1, "CDE", Close, nullptr},
                     {-1, -1, "F", Close, nullptr}};
  MU_Menu menu = Vertical(items, 3, kMuHorizontal | kMuPulldown);
  // The helper made the window three rows high for three items. A horizontal bar needs one row and
  // enough columns for the last item, which starts at column 10.
  menu.height = 1;
  menu.width = 20;
  term.type("\r");
  MU_Popup(&menu, 0x17, 0x30, 0x17, 0x17);
  // The first item starts at column 1. "AB" moves the next one on by 2 + 2 to 5, and "CDE" by 3 +
  // 2 to 10.
  EXPECT_EQ(items[0].col, 1);
  EXPECT_EQ(items[1].col, 5);
  EXPECT_EQ(items[2].col, 10);
  EXPECT_EQ(items[2].row, 0);
}

TEST_F(MenuLayer, AHandlerReturningZeroKeepsTheMenuWhereItWas) {
  calls = 0;
  MU_Item items[] = {{-1, -1, " One ", Close, nullptr}, {-1, -1, " Two ", Keep, nullptr}};
  MU_Menu menu = Vertical(items, 2);
  // This sequence is the Down key, whereas the lone escape byte typed later is Esc and ends the
  // menu.
  term.type("\x1b[B");
  term.type("\r");
  term.when_idle([] { EXPECT_TRUE(Screen_AttrIs(6, 11, 5, 0x30)); });
  term.type("\x1b");
  EXPECT_EQ(MU_Popup(&menu, 0x17, 0x30, 0x17, 0x17), -1);
  EXPECT_EQ(calls, 1);
}

TEST_F(MenuLayer, AKeptMenuIsOnlyTakenOffTheScreen) {
  MU_Item items[] = {{-1, -1, " One ", Close, nullptr}};
  MU_Menu menu = Vertical(items, 1, kMuKeep);
  term.type("\r");
  EXPECT_EQ(MU_Popup(&menu, 0x17, 0x30, 0x17, 0x17), 10);
  ASSERT_NE(menu.handle, nullptr);
  EXPECT_FALSE(menu.handle->win->shown);
  // With kMuKeep the handle outlives the popup, so the test has to destroy it.
  MN_Destroy(menu.handle);
}

TEST_F(MenuLayer, DefaultFrameCarriesTheTestingTitle) {
  MU_Item items[] = {{-1, -1, " One ", Close, nullptr}};
  MU_Menu menu = Vertical(items, 1);
  term.when_idle([] {
    // The frame lies one cell outside the window at 5,10, so its top line starts at 4,9 and is 12
    // + 2 columns wide.
    EXPECT_NE(Screen_Text(4, 9, 14).find("Testing"), std::string::npos) << Screen_Dump();
    EXPECT_EQ(Screen_Attr(4, 9), 0x15);
  });
  term.type("\x1b");
  MU_Popup(&menu, 0x17, 0x30, 0x17, 0x17);
}

struct FailCase {
  const char* name;
  std::function<void()> call;
  std::string message;
};

TEST_F(MenuLayer, FailuresEndTheProgramWithCodeOneAndTheirMessage) {
  // These are static so that the lambdas below can use them without a capture. Row 7 lies outside
  // the one-row window the menu gets.
  static MU_Item outside[] = {{7, 0, " Far ", Close, nullptr}};
  static MU_Key bad_key[] = {{0, 0, 0x41, 0, 0x19, 2}, {0, 0, 0, 0, 0, 0}};
  static MU_Item one[] = {{-1, -1, " One ", Close, nullptr}};
  const FailCase cases[] = {
      {"plain", [] { MU_Fail("mcreate"); }, "\nMU_ERROR: mcreate"},
      {"numbered", [] { MU_Fail("row/col menu index", -1); }, "\nMU_ERROR: row/col menu index: -1"},
      {"item outside the window",
       [] {
         MU_Menu m = Vertical(outside, 1);
         MU_Create(&m, 0x17, 0x30, 0x17);
       },
       "\nMU_ERROR: mnitmkey: "},
      {"removing a key that is not bound",
       [] {
         MU_Menu m = Vertical(one, 1);
         m.extra_keys = bad_key;
         MU_Create(&m, 0x17, 0x30, 0x17);
       },
       "\nMU_ERROR: mnkey: "},
  };
  for (const FailCase& c : cases) {
    // Drops the output of the previous case, because the message is compared from the very start
    // of the pending text.
    Console_Reset();
    EXPECT_EQ(ExitCode(c.call), 1) << c.name;
    // rfind with position 0 is a starts-with test, so text after the expected message is allowed.
    EXPECT_EQ(Err_Pending().rfind(c.message, 0), 0u) << c.name << ": " << Err_Pending();
  }
}

TEST_F(MenuLayer, F1ShowsHelpOfTheMenuTopicAndTheMenuGoesOn) {
  snprintf(Help_Name_Buffer, sizeof Help_Name_Buffer, "%s", "NOHELP.HLP");
  MU_Item items[] = {{-1, -1, " One ", Close, nullptr}};
  MU_Menu menu = Vertical(items, 1);
  const char* topic = nullptr;
  // The terminal sequence for F1. The topic is noted at the next idle point, while the menu is
  // still up, and Enter then proves that the menu still takes keys.
  term.type("\x1bOP");
  term.when_idle([&] { topic = Help_Topic; });
  term.type("\r");
  EXPECT_EQ(MU_Popup(&menu, 0x17, 0x30, 0x17, 0x17), 10) << "a missing help file is quiet";
  EXPECT_STREQ(topic, "testmenu");
}

}  // namespace
