// The main bar, its pull-downs and the way out, driven by keys on a headless terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "frame/settings.h"
#include "tests/frame/program_run.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"
#include "tree/file_list.h"
#include "ui/abort.h"
#include "ui/display.h"

namespace {

// Drives the main bar, its pull-downs and the quit menu with scripted keys, and checks screen
// text, cell attributes and a few settings. Each test first queues keys and probes on run.term();
// they take effect in that order while run.run() runs the program. Probes write to locals of the
// test through references, so those locals must live until run.run() returns. Flags and counters
// set by probes are tested after the run, because a probe that never ran would otherwise pass
// unnoticed. Scripts return to the bar before the closing Esc and Enter.
constexpr uint8_t kHigh = 0x30;  // highlight bar, colour
constexpr uint8_t kText = 0x17;  // menu text, colour

// A step that records whether the program was still reading keys.
struct StillRunning {
  bool seen = false;
  // The probe keeps a pointer to this object, so the object must stay in place until the run is
  // over.
  void arm(HeadlessTerminal& t) {
    t.when_idle([this] { seen = true; });
  }
};

// Esc opens the quit menu with Yes lit; Enter there quits.
void QuitByKeys(HeadlessTerminal& t) {
  // The bar must have the keys here. Inside a pull-down, Esc would only close that menu, and Enter
  // would then open it again from the bar instead of quitting.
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
  // Queued behind the Enter on Yes, so it can fire only if the program goes on to wait for another
  // key.
  StillRunning after;
  after.arm(t);
  run.allow_unfinished_script();  // the probe must find the program gone
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(after.seen) << "Yes in the quit menu must end the program";
}

// One place of the screen in a walk: its text is (or is not) `text`, and,
// when attr is given, every cell has that attribute.
struct Spot {
  // The text is compared whole, blanks included, so len must equal the length of text: "    HELP
  // " needs 13.
  int row, col, len;
  const char* text;  // null: only the attribute is checked
  // False asks for different text, which is how a walk shows that a menu is closed. Without text
  // it has no effect.
  bool equal;
  // An int rather than a byte, so that -1 stays apart from the real attributes 0 to 255.
  int attr;  // -1: not checked
};

struct Walk {
  const char* what;
  std::vector<const char*> keys;  // after the splash
  std::vector<Spot> spots;        // checked once the keys are read
  std::vector<const char*> back;  // to the bar again
  // False means User_Abort is not looked at, not that it must be 0.
  bool aborted = false;           // the menu left counts as an abort
};

// Positions are row, column and width of an item's text. Reaching the quit menu with Left lights
// No, its first item, whereas Esc on the bar lights Yes; so a walk that ends there goes back to
// the bar first, and the closing Enter finds Yes.
const Walk kWalks[] = {
    {"the bar shows its items with the first one lit",
     {},
     {{2, 1, 13, "    HELP     ", true, kHigh},
      {2, 15, 18, "   MANAGE FILES   ", true, kText},
      {2, 34, 12, "    VIEW    ", true, -1},
      {2, 47, 19, "   PRINT OPTIONS   ", true, -1},
      {2, 67, 12, "    QUIT    ", true, -1}},
     {}},
    {"Esc in the quit menu returns to the bar",
     {kEsc, kEsc},
     {{5, 67, 11, " Yes       ", false, -1}, {2, 67, 12, nullptr, true, kHigh}},
     {}},
    {"Down on the bar opens the pull-down",
     {"m", kDown},
     {{4, 15, 18, " Set Defaults     ", true, kHigh}, {9, 15, 18, " Rename File      ", true, -1}},
     {kEsc}},
    {"Right in Manage Files opens View",
     {"m", kEnter, kRight},
     {{4, 34, 16, " View File      ", true, -1},
      {4, 15, 18, " Set Defaults     ", false, -1},
      {2, 34, 12, nullptr, true, kHigh}},
     {kEsc}},
    {"Left in Help wraps to the quit menu",
     {kEnter, kLeft},
     {{4, 67, 11, " No        ", true, kHigh},
      {2, 67, 12, nullptr, true, kHigh},
      {4, 1, 15, " Overview      ", false, -1}},
     {kEsc}},
    {"a hot key of Set Defaults only moves the highlight",
     {"m", kEnter, kEnter, "d"},
     {{7, 22, 17, " Set File Format ", true, kHigh},
      {9, 32, 26, " Name Only/4 Columns      ", false, -1}},
     {kEsc, kEsc}},
    {"a second hot key moves it back",
     {"m", kEnter, kEnter, "d", "f"},
     {{6, 22, 17, nullptr, true, kHigh}},
     {kEsc, kEsc}},
    {"Esc in the Protect menu goes back to Manage Files",
     {"m", kEnter, "p", kEnter, kEsc},
     {{6, 22, 21, " Protect File        ", false, -1}, {5, 15, 18, nullptr, true, kHigh}},
     {kEsc},
     true},
};

TEST(MainMenu, KeysMoveThroughTheBarAndItsMenus) {
  for (const Walk& w : kWalks) {
    SCOPED_TRACE(w.what);
    // A new program for each walk, so no highlight or open menu carries over to the next one.
    ProgramRun run;
    auto& t = run.term();
    bool checked = false;
    // Only the first key waits out the splash. A walk without keys has no such step, so its probe
    // takes the delay instead.
    for (size_t i = 0; i < w.keys.size(); ++i) t.type(w.keys[i], i == 0 ? kAfterSplashMs : 0);
    t.when_idle(
        [&] {
          for (const Spot& s : w.spots) {
            if (s.text) {
              // Comparing the match with s.equal lets one line serve both kinds of spot: for equal
              // = false, finding the text is the failure.
              EXPECT_EQ(Screen_Text(s.row, s.col, s.len) == s.text, s.equal)
                  << s.row << "," << s.col << "\n"
                  << Screen_Dump();
            }
            if (s.attr >= 0) {
              EXPECT_TRUE(Screen_AttrIs(s.row, s.col, s.len, static_cast<uint8_t>(s.attr)))
                  << s.row << "," << s.col << "\n"
                  << Screen_Dump();
            }
          }
          if (w.aborted) {
            EXPECT_EQ(User_Abort, 1);
          }
          checked = true;
        },
        w.keys.empty() ? kAfterSplashMs : 0);
    for (const char* k : w.back) t.type(k);
    QuitByKeys(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(checked);
  }
}

TEST(MainMenu, SplashLastsFiveSecondsAndTypedKeysWait) {
  ProgramRun run;
  auto& t = run.term();
  bool during = false, after = false;
  // 2000 ms in, the splash must still cover the row where the bar will appear.
  t.when_idle(
      [&] {
        EXPECT_NE(Screen_Text(2, 1, 13), "    HELP     ") << "bar shown during the splash";
        during = true;
      },
      2000);
  // Q typed during the splash moves the bar to QUIT once the menu reads it.
  t.type_ahead("q", 0);
  t.when_idle([&] {
    // The q is sent about 2000 ms in. Had it cut the splash short, the clock would still be below
    // 4000 here; the lit QUIT then shows that the key was kept, not dropped.
    EXPECT_GE(t.now_ms(), 4000);
    EXPECT_TRUE(Screen_AttrIs(2, 67, 12, kHigh)) << Screen_Dump();
    after = true;
  });
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(during);
  EXPECT_TRUE(after);
}

TEST(MainMenu, TwoColumnFormatLastsForTheRun) {
  // Set before the run starts, so the 4 expected in seen[0] proves that starting the program puts
  // the default back.
  List_Columns = 2;  // a setting of an earlier run is not kept
  ProgramRun run;
  auto& t = run.term();
  // Zero is neither expected value, so a probe that does not run fails the comparison after the
  // run.
  int seen[2] = {0, 0};
  t.when_idle([&] { seen[0] = List_Columns; }, kAfterSplashMs);
  t.type("m");
  t.type(kEnter);
  t.type(kEnter);  // Set Defaults
  t.type("d");
  t.type(kEnter);  // Set File Format
  t.type("2");
  t.type(kEnter);
  // Choosing a format closes its menu and leaves Set File Format lit in Set Defaults, so two Escs
  // are needed to reach the bar.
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

TEST(MainMenu, PulldownFrameTakesTheMarkedColourWhileAnItemRuns) {
  ProgramRun run;
  auto& t = run.term();
  bool checked = false;
  t.type("m", kAfterSplashMs);
  t.type(kEnter);
  t.type(kEnter);  // Set Defaults runs with Manage Files' frame marked
  t.when_idle([&] {
    // The frame corner lies one row above and one column left of the first item: Manage Files'
    // items start at 4,15 and those of Set Defaults at 6,22.
    EXPECT_EQ(Screen_Attr(3, 14), 0x17) << "frame of Manage Files in the marked colour";
    EXPECT_EQ(Screen_Attr(5, 21), 0x1D) << "frame of Set Defaults in the frame colour";
    checked = true;
  });
  t.type(kEsc);
  // Once Set Defaults closes, Manage Files has the keys again and its frame must return to the
  // ordinary frame colour.
  t.when_idle([&] { EXPECT_EQ(Screen_Attr(3, 14), 0x1D); });
  t.type(kEsc);
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(checked);
}

TEST(MainMenu, F1ShowsTheHelpOfTheMenu) {
  ProgramRun run;
  auto& t = run.term();
  // Counts the probes that ran; all four must, one for each help window and one for the menu left
  // behind.
  int checks = 0;
  t.type(kF1, kAfterSplashMs);
  t.when_idle([&] {
    EXPECT_TRUE(Screen_Find(" The Menu Bar ", nullptr, nullptr)) << Screen_Dump();
    ++checks;
  });
  // Closes the help window only; the bar still has HELP lit, so the next Enter opens the Help
  // menu.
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
  // The false selects a monochrome display, which the Is_Color check below confirms.
  ProgramRun run(false);
  auto& t = run.term();
  bool checked = false;
  t.when_idle(
      [&] {
        EXPECT_EQ(Is_Color, 0);
        EXPECT_TRUE(std::string(Help_File).ends_with("cofr_m.hlp")) << Help_File;
        // The screen file keeps its _c name in monochrome; of the two files, the help file is the
        // one expected with _m.
        EXPECT_TRUE(std::string(Screen_File).ends_with("cfs_c.nvw")) << Screen_File;
        EXPECT_EQ(Attr_Table[14], 0x8F);
        // The lit item has the attribute of the plain ones with its two hex digits swapped, 0x70
        // against 0x07.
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
