// Row 24 names the keys of the place the user is in, and the line of the
// place a key leads back to returns with it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/frame/program_run.h"
#include "tests/support/build_dir.h"
#include "tests/support/container_fixture.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_folder.h"

namespace {

// Both ends are cut by index: "  Esc Quit " gives a = 2 and b = 9, so 9 - 2 + 1 = 8 characters
// stay. A blank row has no first character to find, and returns "" before b - a is worked out.
std::string Trimmed_Row(int row) {
  std::string s = Screen_Text(row);
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// CP437 arrows as the screen holds them.
const std::string kUD = "\x18\x19", kLR = "\x1B\x1A", kAll = "\x18\x19\x1B\x1A";

// These strings are built at run time in the order they stand, so the arrow strings must stay
// above the lines that use them. The blank after \x19 also ends the escape: a hex escape takes
// every hex digit that follows, and the E of Enter is one.
const std::string kBarLine = kLR + " Move   \x19 Enter Open   Esc Quit   F1 Help";
const std::string kPulldownLine =
    "F1 Help   Esc Back   " + kUD + " Move   " + kLR + " Next Menu   Enter Choose";
const std::string kSubMenuLine = kUD + " Move   Enter Choose   Esc Back   F1 Help";
const std::string kDriveLine = kAll + " Move   Letter Drive   Enter Choose   Esc Back   F1 Help";
const std::string kTreeLine =
    kAll + " PgUp PgDn Move   Letter Jump   Enter Choose   Esc Drives   F1 Help";
// Differs from kTreeLine only in where Esc leads: Back, not Drives.
const std::string kTreeBackLine =
    kAll + " PgUp PgDn Move   Letter Jump   Enter Choose   Esc Back   F1 Help";
const std::string kListLine =
    kAll + " PgUp PgDn Move   Letter Jump   Enter Choose   Esc Tree   F1 Help";
// The same text as kTreeBackLine, so a comparison cannot tell these two trees apart.
const std::string kStoredTreeLine =
    kAll + " PgUp PgDn Move   Letter Jump   Enter Choose   Esc Back   F1 Help";
const std::string kHelpLine = kUD + " PgUp PgDn Home End Scroll   Esc Return";
const std::string kPasswordLine =
    "Type the password   " + kLR + " Home End Del Edit   Enter Accept   Esc Cancel   F1 Help";

// The bottom line of the tree window's frame (screen row 22).
const std::string kDrivesFrame = "Enter Choose   Esc Drives   F1 Help";
const std::string kBackFrame = "Enter Choose   Esc Back   F1 Help";

// Cuts the legend out of the frame characters around it. For kBackFrame, "F1 Help" starts 26
// characters after "Enter Choose", and its own 7 make 33. If either end is missing the whole row
// comes back, so the failed comparison shows what stood there.
std::string Frame_Legend() {
  std::string row = Screen_Text(22);
  size_t a = row.find("Enter Choose"), b = row.find("F1 Help");
  return a == std::string::npos || b == std::string::npos ? row : row.substr(a, b + 7 - a);
}

// Keys and checks are queued first and take effect in run(); the lines gathered there are compared
// afterwards. Each row starts where the one before stopped, so a row added or removed changes the
// way to all later ones.
TEST(KeyLines, EachPlaceNamesItsOwnKeys) {
  struct Place {
    const char* name;
    std::vector<std::string> keys;  // from the place before
    std::string line;
  } walk[] = {
      {"main bar", {}, kBarLine},
      {"Help menu", {"h", kEnter}, kPulldownLine},
      {"a page of the Help menu", {kEnter}, kHelpLine},
      {"back in the Help menu", {kEsc}, kPulldownLine},
      {"back on the bar", {kEsc}, kBarLine},
      {"Manage Files pull-down", {"m", kEnter}, kPulldownLine},
      {"Set Defaults", {kEnter}, kSubMenuLine},
      {"Set File Format", {kDown, kEnter}, kSubMenuLine},
      {"Set Home Path: drive menu", {kEsc, kUp, kEnter}, kDriveLine},
      {"Set Home Path: tree", {kEnter}, kTreeLine},
      {"help page of the tree", {kF1}, kHelpLine},
      {"back in the tree", {kEsc}, kTreeLine},
      {"back in Set Defaults", {kEsc, kEsc}, kSubMenuLine},
      {"View pull-down", {kEsc, kRight}, kPulldownLine},
      {"View File: drive menu", {kEnter}, kDriveLine},
      {"View File: tree", {kEnter}, kTreeLine},
      {"View File: file list", {kEnter}, kListLine},
      {"password panel", {kEnter}, kPasswordLine},
      {"stored tree", {"Open Sesame", kEnter}, kStoredTreeLine},
      {"stored file list", {kEnter}, kListLine},
      {"back in the stored tree", {kEsc}, kStoredTreeLine},
      {"next choice: drive menu", {kEsc}, kDriveLine},
      {"back on the View pull-down", {kEsc}, kPulldownLine},
      {"back on the bar", {kEsc}, kBarLine},
  };
  ProgramRun run;
  // The View rows choose this container and open it with the password, so it has to be on the
  // drive before the run.
  Put_Reference_Container(run.drive_c() + "/secure.clf");
  auto& t = run.term();
  std::vector<std::string> seen;
  bool first = true;
  for (const Place& p : walk) {
    for (const std::string& k : p.keys) {
      t.type(k, first ? kAfterSplashMs : 0);
      first = false;
    }
    // The main bar has no keys, so no key has carried the wait for the splash screen yet, and the
    // check must carry it itself.
    if (first) {
      t.when_idle([&] { seen.push_back(Trimmed_Row(24)); }, kAfterSplashMs);
      first = false;
    } else {
      t.when_idle([&] { seen.push_back(Trimmed_Row(24)); });
    }
  }
  t.type(kEsc);
  t.type(kEnter);
  EXPECT_EQ(run.run(), 0);
  // Stops here if a check never ran, since the loop below pairs seen and walk by index.
  ASSERT_EQ(seen.size(), std::size(walk));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], walk[i].line) << walk[i].name;
}

// A tree that no drive menu came before sends Esc back to where it was
// asked for, and its frame and row 24 say so; after a drive menu, Esc leads
// to the drives again.
TEST(KeyLines, ATreeWithoutADriveMenuSaysEscBack) {
  struct Place {
    const char* name;
    std::vector<std::string> keys;  // from the place before
    std::string line, frame;
  } walk[] = {
      {"Rename File: source tree", {"m", kEnter, "r", kEnter, kEnter}, kTreeLine, kDrivesFrame},
      {"Rename File: target tree", {kHome, kEnter, kEnter}, kTreeBackLine, kBackFrame},
      {"Select Printer: Set Path tree",
       {kEsc, kEsc, kEsc, "p", kEnter, "s", kEnter, kEnter, "c", kEnter},
       kTreeBackLine,
       kBackFrame},
  };
  Temp_Folder folder("cofferlok-keys");
  const std::string& prog = folder.path();
  for (const char* f : {"cfs_c.nvw", "cofr_c.hlp", "cofr_m.hlp"})
    std::filesystem::copy_file(Build_File(f), prog + "/" + f);
  std::ofstream(prog + "/cofferlok").put('\0');
  // Set before the program starts and cleared only after the inner block has destroyed run.
  setenv("XDG_CONFIG_HOME", (prog + "/config").c_str(), 1);
  {
    ProgramRun run;
    run.set_program_dir(prog);
    // The rename needs a file to choose in the root; without one the walk would not reach the
    // target tree.
    std::ofstream(run.drive_c() + "/Quarterly Report.txt") << "figures";
    auto& t = run.term();
    std::vector<std::pair<std::string, std::string>> seen;
    bool first = true;
    for (const Place& p : walk) {
      for (const std::string& k : p.keys) {
        // The first row must have a key, because only a key carries the splash wait in this walk.
        t.type(k, first ? kAfterSplashMs : 0);
        first = false;
      }
      t.when_idle([&] { seen.emplace_back(Trimmed_Row(24), Frame_Legend()); });
    }
    // The number of Esc fits the place where the walk ends; another last row may need another
    // count.
    for (int i = 0; i < 4; ++i) t.type(kEsc);
    t.type(kEnter);
    EXPECT_EQ(run.run(), 0);
    ASSERT_EQ(seen.size(), std::size(walk));
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].first, walk[i].line) << walk[i].name;
      EXPECT_EQ(seen[i].second, walk[i].frame) << walk[i].name;
    }
  }
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
