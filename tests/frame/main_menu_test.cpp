// The main bar, its pull-downs and the way out, driven by keys on a headless terminal.
#include <gtest/gtest.h>

#include <csignal>

#include "frame/settings.h"
#include "tests/frame/program_run.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"
#include "tree/file_list.h"
#include "ui/abort.h"
#include "ui/display.h"

namespace {

constexpr uint8_t kHigh = 0x30;  // highlight bar, colour
constexpr uint8_t kText = 0x17;  // menu text, colour

// A step that records whether the program was still reading keys.
struct StillRunning {
  bool seen = false;
  void arm(HeadlessTerminal& t) {
    t.when_idle([this] { seen = true; });
  }
};

// Esc opens the quit menu with Yes lit; Enter there quits.
void QuitByKeys(HeadlessTerminal& t) {
  t.type(kEsc);
  t.type(kEnter);
}

TEST(MainMenu, EscOnTheBarOpensTheQuitMenuWithYesLit) {
  ProgramRun run;
  auto& t = run.term();
  bool checked = false;
  t.type(kEsc, kAfterSplashMs);
  t.when_idle([&] {
    EXPECT_EQ(Screen_Text(4, 67, 11), " No        ");
    EXPECT_EQ(Screen_Text(5, 67, 11), " Yes       ");
    EXPECT_TRUE(Screen_AttrIs(5, 67, 11, kHigh)) << Screen_Dump();
    EXPECT_TRUE(Screen_AttrIs(4, 67, 11, kText));
    checked = true;
  });
  t.type(kEnter);
  StillRunning after;
  after.arm(t);
  run.allow_unfinished_script();  // the probe must find the program gone
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(after.seen) << "Yes in the quit menu must end the program";
}

TEST(MainMenu, EscInTheQuitMenuReturnsToTheBar) {
  ProgramRun run;
  auto& t = run.term();
  bool checked = false;
  t.type(kEsc, kAfterSplashMs);
  t.type(kEsc);
  t.when_idle([&] {
    EXPECT_NE(Screen_Text(5, 67, 11), " Yes       ");
    EXPECT_TRUE(Screen_AttrIs(2, 67, 12, kHigh)) << Screen_Dump();
    checked = true;
  });
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(checked);
}

TEST(MainMenu, BarShowsItsItemsWithTheFirstOneLit) {
  ProgramRun run;
  auto& t = run.term();
  bool checked = false;
  t.when_idle(
      [&] {
        EXPECT_EQ(Screen_Text(2, 1, 13), "    HELP     ");
        EXPECT_EQ(Screen_Text(2, 15, 18), "   MANAGE FILES   ");
        EXPECT_EQ(Screen_Text(2, 34, 12), "    VIEW    ");
        EXPECT_EQ(Screen_Text(2, 47, 19), "   PRINT OPTIONS   ");
        EXPECT_EQ(Screen_Text(2, 67, 12), "    QUIT    ");
        EXPECT_TRUE(Screen_AttrIs(2, 1, 13, kHigh));
        EXPECT_TRUE(Screen_AttrIs(2, 15, 18, kText));
        checked = true;
      },
      kAfterSplashMs);
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(checked);
}

TEST(MainMenu, SplashLastsFiveSecondsAndTypedKeysWait) {
  ProgramRun run;
  auto& t = run.term();
  bool during = false, after = false;
  t.when_idle(
      [&] {
        EXPECT_NE(Screen_Text(2, 1, 13), "    HELP     ") << "bar shown during the splash";
        during = true;
      },
      2000);
  // Q typed during the splash moves the bar to QUIT once the menu reads it.
  t.type_ahead("q", 0);
  t.when_idle([&] {
    EXPECT_GE(t.now_ms(), 4000);
    EXPECT_TRUE(Screen_AttrIs(2, 67, 12, kHigh)) << Screen_Dump();
    after = true;
  });
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(during);
  EXPECT_TRUE(after);
}

TEST(MainMenu, DownOnTheBarOpensThePulldown) {
  ProgramRun run;
  auto& t = run.term();
  bool checked = false;
  t.type("m", kAfterSplashMs);
  t.type(kDown);
  t.when_idle([&] {
    EXPECT_EQ(Screen_Text(4, 15, 18), " Set Defaults     ") << Screen_Dump();
    EXPECT_TRUE(Screen_AttrIs(4, 15, 18, kHigh));
    EXPECT_EQ(Screen_Text(9, 15, 18), " Rename File      ");
    checked = true;
  });
  t.type(kEsc);
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(checked);
}

TEST(MainMenu, RightInManageFilesOpensView) {
  ProgramRun run;
  auto& t = run.term();
  bool checked = false;
  t.type("m", kAfterSplashMs);
  t.type(kEnter);
  t.type(kRight);
  t.when_idle([&] {
    EXPECT_EQ(Screen_Text(4, 34, 16), " View File      ") << Screen_Dump();
    EXPECT_NE(Screen_Text(4, 15, 18), " Set Defaults     ");
    EXPECT_TRUE(Screen_AttrIs(2, 34, 12, kHigh));
    checked = true;
  });
  t.type(kEsc);
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(checked);
}

TEST(MainMenu, LeftInHelpWrapsToTheQuitMenu) {
  ProgramRun run;
  auto& t = run.term();
  bool checked = false;
  t.type(kEnter, kAfterSplashMs);
  t.type(kLeft);
  t.when_idle([&] {
    EXPECT_EQ(Screen_Text(4, 67, 11), " No        ") << Screen_Dump();
    EXPECT_TRUE(Screen_AttrIs(4, 67, 11, kHigh));
    EXPECT_TRUE(Screen_AttrIs(2, 67, 12, kHigh));
    EXPECT_NE(Screen_Text(4, 1, 15), " Overview      ");
    checked = true;
  });
  t.type(kEsc);
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(checked);
}

TEST(MainMenu, HotKeysOfSetDefaultsOnlyMoveTheHighlight) {
  ProgramRun run;
  auto& t = run.term();
  int checks = 0;
  t.type("m", kAfterSplashMs);
  t.type(kEnter);  // Manage Files
  t.type(kEnter);  // Set Defaults
  t.type("d");
  t.when_idle([&] {
    EXPECT_TRUE(Screen_AttrIs(7, 22, 17, kHigh)) << Screen_Dump();
    EXPECT_EQ(Screen_Text(7, 22, 17), " Set File Format ");
    EXPECT_NE(Screen_Text(9, 32, 26), " Name Only/4 Columns      ");
    ++checks;
  });
  t.type("f");
  t.when_idle([&] {
    EXPECT_TRUE(Screen_AttrIs(6, 22, 17, kHigh));
    ++checks;
  });
  t.type(kEsc);
  t.type(kEsc);
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(checks, 2);
}

TEST(MainMenu, TwoColumnFormatLastsForTheRun) {
  List_Columns = 2;  // a setting of an earlier run is not kept
  ProgramRun run;
  auto& t = run.term();
  int seen[2] = {0, 0};
  t.when_idle([&] { seen[0] = List_Columns; }, kAfterSplashMs);
  t.type("m");
  t.type(kEnter);
  t.type(kEnter);  // Set Defaults
  t.type("d");
  t.type(kEnter);  // Set File Format
  t.type("2");
  t.type(kEnter);
  t.when_idle([&] {
    seen[1] = List_Columns;
    EXPECT_TRUE(Screen_AttrIs(7, 22, 17, kHigh)) << "back in Set Defaults\n" << Screen_Dump();
  });
  t.type(kEsc);
  t.type(kEsc);
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(seen[0], 4);
  EXPECT_EQ(seen[1], 2);
}

TEST(MainMenu, EscInProtectMenuGoesBackToManageFiles) {
  ProgramRun run;
  auto& t = run.term();
  bool checked = false;
  t.type("m", kAfterSplashMs);
  t.type(kEnter);
  t.type("p");
  t.type(kEnter);
  t.when_idle([&] { EXPECT_EQ(Screen_Text(6, 22, 21), " Protect File        ") << Screen_Dump(); });
  t.type(kEsc);
  t.when_idle([&] {
    EXPECT_NE(Screen_Text(6, 22, 21), " Protect File        ");
    EXPECT_TRUE(Screen_AttrIs(5, 15, 18, kHigh)) << Screen_Dump();
    EXPECT_EQ(User_Abort, 1);
    checked = true;
  });
  t.type(kEsc);
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(checked);
}

TEST(MainMenu, PulldownFrameTakesTheMarkedColourWhileAnItemRuns) {
  ProgramRun run;
  auto& t = run.term();
  bool checked = false;
  t.type("m", kAfterSplashMs);
  t.type(kEnter);
  t.type(kEnter);  // Set Defaults runs with Manage Files' frame marked
  t.when_idle([&] {
    EXPECT_EQ(Screen_Attr(3, 14), 0x17) << "frame of Manage Files in the marked colour";
    EXPECT_EQ(Screen_Attr(5, 21), 0x1D) << "frame of Set Defaults in the frame colour";
    checked = true;
  });
  t.type(kEsc);
  t.when_idle([&] { EXPECT_EQ(Screen_Attr(3, 14), 0x1D); });
  t.type(kEsc);
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(checked);
}

TEST(MainMenu, F1ShowsTheHelpOfTheMenu) {
  ProgramRun run;
  auto& t = run.term();
  int checks = 0;
  t.type(kF1, kAfterSplashMs);
  t.when_idle([&] {
    EXPECT_TRUE(Screen_Find(" The Menu Bar ", nullptr, nullptr)) << Screen_Dump();
    ++checks;
  });
  t.type(kEsc);
  t.type(kEnter);  // HELP
  t.type(kF1);
  t.when_idle([&] {
    EXPECT_TRUE(Screen_Find(" The Help Menu ", nullptr, nullptr)) << Screen_Dump();
    ++checks;
  });
  t.type(kEsc);
  t.type(kEnter);  // Overview
  t.when_idle([&] {
    EXPECT_TRUE(Screen_Find(" Overview ", nullptr, nullptr)) << Screen_Dump();
    ++checks;
  });
  t.type(kEsc);
  t.when_idle([&] {
    EXPECT_EQ(Screen_Text(4, 1, 15), " Overview      ") << "the help menu stays open";
    ++checks;
  });
  t.type(kEsc);
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(checks, 4);
}

TEST(MainMenu, MonochromeUsesItsOwnHelpFileAndAttributes) {
  ProgramRun run(false);
  auto& t = run.term();
  bool checked = false;
  t.when_idle(
      [&] {
        EXPECT_EQ(Is_Color, 0);
        EXPECT_TRUE(std::string(Help_File).ends_with("cofr_m.hlp")) << Help_File;
        EXPECT_TRUE(std::string(Screen_File).ends_with("cfs_c.nvw")) << Screen_File;
        EXPECT_EQ(Attr_Table[14], 0x8F);
        EXPECT_TRUE(Screen_AttrIs(2, 1, 13, 0x70));
        EXPECT_TRUE(Screen_AttrIs(2, 15, 18, 0x07));
        checked = true;
      },
      kAfterSplashMs);
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(checked);
}

}  // namespace
