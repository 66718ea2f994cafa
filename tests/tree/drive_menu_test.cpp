// The drive menu at the start of every selection.
#include "tree/drive_menu.h"

#include "tests/tree/selection_fixture.h"
#include "ui/help_topics.h"

namespace {

using DriveMenu = SelectionScreen;

TEST_F(DriveMenu, DrivesFillTwoColumnsOverTheFrameWithThePathsDriveFirst) {
  // C: and D: are the test drives; the build folder gets a drive of its own.
  ASSERT_EQ(DT_Drive_Count, 3);
  char last = DT_Drives[2].name[0];
  std::string topic;
  term.when_idle([&] {
    EXPECT_EQ(Screen_Text(5, 34, 14), "Select a Drive") << Screen_Dump();
    EXPECT_EQ(Screen_Text(7, 36, 4), " C: ");
    EXPECT_EQ(Screen_Text(8, 36, 4), " D: ");
    // Drives fill one column before the next: three drives need two rows, so the third starts at
    // column 42 beside C:.
    EXPECT_EQ(Screen_Text(7, 42, 4), std::string(" ") + last + ": ");
    EXPECT_TRUE(Screen_AttrIs(8, 36, 4, Menu_Attrs[2])) << "the path's drive is highlighted";
    EXPECT_TRUE(Screen_AttrIs(7, 36, 4, Menu_Attrs[1]));
    // Copied while the menu waits for a key, since the topic may change once it closes.
    topic = Help_Topic;
  });
  // The letter moves the highlight and does not choose; Enter does.
  term.type("c");
  term.when_idle([] { EXPECT_TRUE(Screen_AttrIs(7, 36, 4, Menu_Attrs[2])) << Screen_Dump(); });
  term.type("\r");
  // The checks and keys queued above play out inside this call.
  DT_Drive* chosen = CFS_DriveMenu(7, 32, nullptr, 'D');
  EXPECT_EQ(topic, "driveinfo");
  ASSERT_EQ(chosen, DT_DriveOf('C'));
  EXPECT_NE(chosen->root, nullptr) << "a chosen drive is scanned";
  EXPECT_TRUE(WN_DisplayList().empty()) << "menu and frame are gone";
}

TEST_F(DriveMenu, LowerCaseHotKeyAndOwnHelpTopic) {
  std::string topic;
  term.when_idle([&] { topic = Help_Topic; });
  term.type("d\r");
  EXPECT_EQ(CFS_DriveMenu(7, 32, "mytopic", 'C'), DT_DriveOf('D'));
  EXPECT_EQ(topic, "mytopic");
}

TEST_F(DriveMenu, EscChoosesNothing) {
  term.type("\x1b");
  EXPECT_EQ(CFS_DriveMenu(7, 32, nullptr, 'C'), nullptr);
  // A drive is scanned after it has been chosen, so Esc leaves this one without a tree.
  EXPECT_EQ(DT_DriveOf('C')->root, nullptr) << "nothing is scanned";
  EXPECT_TRUE(WN_DisplayList().empty());
}

}  // namespace
