// Protect File, Protect Directory and Unprotect walked with keys through the
// menus on a temporary drive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "container/container_buffers.h"
#include "platform/bios/console.h"
#include "platform/dos/dos_path.h"
#include "tests/frame/program_run.h"
#include "tests/support/container_fixture.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"
#include "tree/dir_tree.h"
#include "tree/tree_paths.h"

namespace {

namespace fs = std::filesystem;

using Keys = std::vector<std::string>;

constexpr const char* kCtrlF10 = "\x1b[21;5~";

// Every directory and file under root, with the files' bytes.
std::map<std::string, std::string> Disk(const std::string& root) {
  std::map<std::string, std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(e.path(), root).string();
    if (e.is_directory()) {
      found[name + "/"] = "";
    } else {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      found[name] = bytes.str();
    }
  }
  return found;
}

// Each dialogue scans the drives afresh, and the scan's notice is a moment
// the program is idle, where a check would find the notice: a key typed
// then (Home, which keeps the tree on its root) lets it pass.
const std::string kScan = kHome;

void Type(HeadlessTerminal& t, const Keys& keys) {
  for (const std::string& k : keys) t.type(k);
}

// From the bar to the first choice of each item.
const Keys kToProtectFile = {kEnter, kDown, kEnter, kEnter};
const Keys kToProtectDir = {kEnter, kDown, kEnter, kDown, kEnter};
const Keys kToUnprotect = {kEnter, kScan, kDown, kDown, kEnter};

Keys Join(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// C:\SRC\A.TXT and C:\VAULT holding a container.
void Put_Fixture(const ProgramRun& run) {
  mkdir((run.drive_c() + "/src").c_str(), 0755);
  mkdir((run.drive_c() + "/vault").c_str(), 0755);
  std::ofstream(run.drive_c() + "/src/a.txt") << "alpha";
  Put_Reference_Container(run.drive_c() + "/vault/box.clf");
}

// The Manage Files pull-down with nothing of the operation left over it.
void Expect_Back_In_Menu() {
  EXPECT_EQ(Screen_Text(5, 15, 18), " Protect          ") << Screen_Dump();
  for (const char* gone :
       {"Select a Drive", "Enter Name of", "Enter Password", "Locate and Select", "Hit Any Key"})
    EXPECT_FALSE(Screen_Find(gone, nullptr, nullptr)) << gone << "\n" << Screen_Dump();
}

bool Pass_Buffer_Clear() {
  if (!CFS_Pass_Buffer) return false;
  for (int i = 0; i < kPassSize; ++i)
    if (CFS_Pass_Buffer[i]) return false;
  return true;
}

void Quit(HeadlessTerminal& t) {
  t.type(kEsc);  // the pull-down
  t.type(kEsc);
  t.type(kEnter);
}

// Each choice shows its title and prompt; Esc there (as often as its
// chooser needs) ends the operation with nothing on the disk changed.
TEST(ProtectMenu, EscAtEachStageLeavesTheDiskAsItWas) {
  // Place: drive C:, then C:\VAULT (the third row of the tree).
  const Keys place = {kEnter, kScan, kDown, kDown, kEnter};
  const Keys named = Join(place, {"box\r"});
  const Keys passed = Join(named, {"pw\r"});
  struct Stage {
    const char* what;
    Keys keys;  // from the bar
    const char* shows;
    int escapes;
  } stages[] = {
      {"dir: drive of the place", kToProtectDir, "Select a Drive", 1},
      {"dir: tree of the place", Join(kToProtectDir, {kEnter, kScan}),
       "Protect Dir    Locate and Select Directory to Protect to ", 2},
      {"dir: name", Join(kToProtectDir, place), "Enter Name of Cofferlok File to Create", 1},
      {"dir: password", Join(kToProtectDir, named), "Enter Password to Protect Directory", 1},
      {"dir: source drive", Join(kToProtectDir, passed), "Select a Drive", 1},
      {"dir: source tree", Join(kToProtectDir, Join(passed, {kEnter})),
       "Protect Dir    Locate and Select Directory to Protect from ", 2},
      {"file: tree of the place", Join(kToProtectFile, {kEnter, kScan}),
       "Protect File   Locate and Select Directory to Protect to ", 2},
      {"file: name", Join(kToProtectFile, place), "Enter Name of Cofferlok File to Create", 1},
      {"file: password", Join(kToProtectFile, named), "Enter Password to protect CLF", 1},
      {"file: source list", Join(kToProtectFile, Join(passed, {kEnter, kDown, kEnter})),
       "Protect File   Locate and Select File to Protect ", 3},
      {"unprotect: container tree", Join(kToUnprotect, {kEnter, kScan}),
       "Unprotect      Locate and Select Cofferlok To Unprotect ", 2},
      {"unprotect: container list", Join(kToUnprotect, {kEnter, kScan, kDown, kDown, kEnter}),
       "Unprotect      Locate and Select Cofferlok To Unprotect ", 3},
      {"unprotect: target drive", Join(kToUnprotect, {kEnter, kScan, kDown, kDown, kEnter, kEnter}),
       "Select a Drive", 1},
      {"unprotect: target tree",
       Join(kToUnprotect, {kEnter, kScan, kDown, kDown, kEnter, kEnter, kEnter}),
       "Unprotect      Locate and Select Directory to Unprotect to ", 2},
  };
  for (const Stage& s : stages) {
    SCOPED_TRACE(s.what);
    ProgramRun run;
    Put_Fixture(run);
    auto before = Disk(run.drive_c());
    auto& t = run.term();
    bool shown = false, back = false;
    t.type("m", kAfterSplashMs);
    Type(t, s.keys);
    t.when_idle([&] {
      shown = Screen_Find(s.shows, nullptr, nullptr);
      EXPECT_TRUE(shown) << Screen_Dump();
    });
    for (int i = 0; i < s.escapes; ++i) t.type(kEsc);
    t.when_idle([&] {
      Expect_Back_In_Menu();
      char cwd[kPathSize];
      EXPECT_STREQ(DT_GetCwd(cwd), Home_Path);
      EXPECT_TRUE(Pass_Buffer_Clear());
      back = true;
    });
    Quit(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(shown && back);
    EXPECT_EQ(Disk(run.drive_c()), before);
  }
}

// The name panel refuses what would not make a plain DOS name with .CLF
// after it, and takes a good one after that.
TEST(ProtectMenu, TheNamePanelRefusesAnInvalidName) {
  for (const char* bad : {"ab.c", "a*b", "a b", ""}) {
    SCOPED_TRACE(bad);
    ProgramRun run;
    Put_Fixture(run);
    auto& t = run.term();
    bool refused = false, asked = false;
    int bells = 0;
    std::string path;
    t.type("m", kAfterSplashMs);
    Type(t, Join(kToProtectDir, {kEnter, kScan, kDown, kDown, kEnter}));
    t.type(std::string(bad) + "\r");
    t.when_idle([&] {
      refused = Screen_Find("That Name is Invalid! Enter Another Name.", nullptr, nullptr) &&
                Screen_Find("Enter Name of Cofferlok File to Create", nullptr, nullptr);
      EXPECT_TRUE(refused) << Screen_Dump();
      bells = t.bells();
    });
    t.type(kCtrlF10);  // clears the field
    t.type("memo\r");
    t.when_idle([&] {
      asked = Screen_Find("Enter Password to Protect Directory", nullptr, nullptr);
      path = Container_Path;
    });
    t.type(kEsc);
    Quit(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(refused);
    EXPECT_GT(bells, 0);
    EXPECT_TRUE(asked);
    EXPECT_EQ(path, "C:\\VAULT\\memo.CLF");
  }
}

TEST(ProtectMenu, HelpInTheNamePanelExplainsTheName) {
  ProgramRun run;
  Put_Fixture(run);
  auto& t = run.term();
  bool helped = false;
  t.type("m", kAfterSplashMs);
  Type(t, Join(kToProtectFile, {kEnter, kScan, kDown, kDown, kEnter}));
  t.type(kF1);
  t.when_idle([&] {
    helped = Screen_Find("Name of the New Cofferlok File", nullptr, nullptr);
    EXPECT_TRUE(helped) << Screen_Dump();
  });
  t.type(kEsc);  // the help page
  t.type(kEsc);  // the panel
  t.when_idle([] { Expect_Back_In_Menu(); });
  Quit(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(helped);
}

// A container's path that DOS would not take is refused before anything is
// asked or written, with the path on the screen.
TEST(ProtectMenu, AContainerPathTooLongForDosIsRefused) {
  ProgramRun run;
  // C:\ and 19 names: a directory of 248 characters; with "\memo1234.CLF" 261.
  std::string host = run.drive_c() + "/dir1abc.cde";
  mkdir(host.c_str(), 0755);
  for (int i = 0; i < 18; ++i) {
    host += "/dir" + std::to_string(10 + i) + "abc.cde";
    mkdir(host.c_str(), 0755);
  }
  auto before = Disk(run.drive_c());
  auto& t = run.term();
  bool asked = true;
  t.type("m", kAfterSplashMs);
  Type(t, Join(kToProtectDir, {kEnter, kScan, kEnd, kEnter}));
  t.type("memo1234\r");
  t.when_idle([&] {
    asked = Screen_Find("Enter Password", nullptr, nullptr);
    EXPECT_TRUE(Screen_Find("Error Opening: C:\\DIR1ABC.CDE\\", nullptr, nullptr)) << Screen_Dump();
  });
  t.type(kEsc);  // a key: the console line may go
  t.type(kEsc);
  t.type(kEnter);
  EXPECT_EQ(run.run(), 0);
  EXPECT_FALSE(asked);
  EXPECT_NE(Con_Transcript().find("memo1234.CLF\n"), std::string::npos) << Con_Transcript();
  EXPECT_EQ(Disk(run.drive_c()), before);
}

// The chosen target gone before it could be entered: nothing is restored
// anywhere else, and the screen says why.
TEST(UnprotectMenu, ATargetThatCannotBeEnteredRestoresNothing) {
  ProgramRun run;
  Put_Fixture(run);
  auto& t = run.term();
  bool said = false;
  t.type("m", kAfterSplashMs);
  Type(t, Join(kToUnprotect, {kEnter, kScan, kDown, kDown, kEnter}));  // C:\VAULT
  t.type(kEnter);                                                      // BOX.CLF
  t.type(kEnter);                                                      // the target's drive
  t.type(kDown);                                                       // C:\SRC
  t.when_idle([&] { fs::remove_all(run.drive_c() + "/src"); });
  auto before = std::map<std::string, std::string>{};
  t.when_idle([&] { before = Disk(run.drive_c()); });
  t.type(kEnter);
  t.when_idle([&] {
    said = Screen_Find("Error changing to directory (C:\\SRC).", nullptr, nullptr);
    EXPECT_TRUE(said) << Screen_Dump();
    EXPECT_FALSE(Screen_Find("Enter Password", nullptr, nullptr));
  });
  t.type(kEsc);  // a key: the console line may go
  Quit(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(said);
  EXPECT_EQ(Disk(run.drive_c()), before);
}

}  // namespace
