// Protect File, Protect Directory and Unprotect walked with keys through the
// menus on a temporary drive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "container/container_buffers.h"
#include "container/container_writer.h"
#include "container/key_schedule.h"
#include "container/open_container.h"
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
const Keys kToUnprotect = {kEnter, kDown, kDown, kEnter};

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

// --- whole operations -------------------------------------------------

constexpr const char* kPassword = "Open Sesame";
constexpr time_t kStamp = 1'600'000'000;  // an even second, as DOS keeps them

// The work polls for Esc between its steps, and each poll is a moment the
// program is idle; a step this long after the one before runs only where
// the program waits for a key: a question, or the closing wait.
constexpr int kWaitMs = 500;

void At_Wait(HeadlessTerminal& t, std::function<void()> check) {
  t.when_idle(std::move(check), kWaitMs);
}

Keys Repeat(const char* key, int n) {
  return Keys(static_cast<size_t>(n), key);
}

// C:\RESTORE, C:\SRC\A.TXT, C:\VAULT and C:\WORK\PROJ with a file under a
// long host name and a subdirectory: the tree's rows are the root, RESTORE,
// SRC, VAULT, WORK, and PROJ right of WORK.
void Put_Tree(const ProgramRun& run) {
  for (const char* d : {"restore", "src", "vault", "work", "work/proj", "work/proj/sub"})
    mkdir((run.drive_c() + "/" + d).c_str(), 0755);
  const std::pair<const char*, const char*> files[] = {
      {"src/a.txt", "alpha"},
      {"work/proj/notes.txt", "notes"},
      {"work/proj/Quarterly Report 2026.ods", "figures"},
      {"work/proj/sub/b.txt", "beta"},
  };
  for (const auto& [name, text] : files) {
    std::string host = run.drive_c() + "/" + name;
    std::ofstream(host) << text;
    utimbuf times{kStamp, kStamp};
    utime(host.c_str(), &times);
  }
}

time_t Mtime(const std::string& host) {
  struct stat st {};
  return stat(host.c_str(), &st) == 0 ? st.st_mtime : 0;
}

// Whether the container opens with this password; asked while the program
// runs, which holds the password buffers.
bool Opens_With(const std::string& host, const char* password) {
  FILE* f = std::fopen(host.c_str(), "rb");
  CFS_Container* c = f ? CFS_Open_Stream(f, password) : nullptr;
  CFS_Close_Container(c);
  return c != nullptr;
}

// From the bar: the container C:\VAULT\<name>.CLF, the password, then the
// source (its tree moves and choosing keys).
Keys Protect_Keys(const Keys& item, const char* name, const Keys& source) {
  Keys keys = Join(item, Join({kEnter, kScan}, Join(Repeat(kDown, 3), {kEnter})));
  keys.push_back(std::string(name) + "\r");
  keys.push_back(std::string(kPassword) + "\r");
  return Join(keys, Join({kEnter}, source));
}
const Keys kProjSource = {kDown, kDown, kDown, kDown, kRight, kEnter};  // C:\WORK\PROJ
const Keys kSrcFile = {kDown, kDown, kEnter, kEnter};                   // C:\SRC\A.TXT

// From the Manage Files pull-down with Protect lit: the container in
// C:\VAULT (the only one there), the target's tree moves, the password.
Keys Unprotect_Keys(const Keys& target) {
  Keys keys = Join({kDown, kEnter, kEnter, kScan}, Join(Repeat(kDown, 3), {kEnter, kEnter}));
  keys = Join(keys, Join({kEnter}, Join(target, {kEnter})));
  keys.push_back(std::string(kPassword) + "\r");
  return keys;
}

TEST(ProtectMenu, ProtectAndUnprotectGoThroughTheMenusToTheirEnd) {
  struct Case {
    const char* what;
    Keys item;
    Keys source;
    const char* name;
    const char* title;
    const char* done;
    std::vector<const char*> gone;  // host paths the protect removed
    Keys target;
    std::vector<std::pair<const char*, const char*>> restored;  // host path, content
  } cases[] = {
      {"directory",
       kToProtectDir,
       kProjSource,
       "proj",
       "Protect Directory (C:\\WORK\\PROJ\\*.*)",
       "Done Protecting C:\\VAULT\\proj.CLF.",
       {"work/proj"},
       {kDown},  // C:\RESTORE
       {{"restore/proj/notes.txt", "notes"},
        {"restore/proj/Quarterly Report 2026.ods", "figures"},
        {"restore/proj/sub/b.txt", "beta"}}},
      {"file",
       kToProtectFile,
       kSrcFile,
       "a",
       "Protect File (C:\\SRC\\A.TXT)",
       "Done Protecting C:\\VAULT\\a.CLF.",
       {"src/a.txt"},
       {kDown, kDown},  // C:\SRC
       {{"src/a.txt", "alpha"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFS_New_Profile = kProfileFast;
    ProgramRun run;
    Put_Tree(run);
    const std::string container = run.drive_c() + "/vault/" + c.name + ".clf";
    auto& t = run.term();
    bool protected_ = false, stored = false, restored = false;
    t.type("m", kAfterSplashMs);
    Type(t, Protect_Keys(c.item, c.name, c.source));
    At_Wait(t, [&] {
      protected_ = Screen_Text(7, 4, static_cast<int>(strlen(c.title))) == c.title &&
                   Screen_Find(c.done, nullptr, nullptr) &&
                   Screen_Find("Hit Any Key to Continue.", nullptr, nullptr);
      EXPECT_TRUE(protected_) << Screen_Dump();
    });
    t.type(" ");
    t.when_idle([&] {
      Expect_Back_In_Menu();
      for (const char* gone : c.gone) EXPECT_FALSE(fs::exists(run.drive_c() + "/" + gone)) << gone;
      stored = Opens_With(container, kPassword) && !Opens_With(container, "open sesame");
      EXPECT_TRUE(stored);
    });
    Type(t, Unprotect_Keys(c.target));
    At_Wait(t, [&] {
      // The container as the file list names it.
      std::string name = c.name;
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      restored = Screen_Find("Done UnProtecting C:\\VAULT\\" + name + ".CLF.", nullptr, nullptr);
      EXPECT_TRUE(restored) << Screen_Dump();
    });
    t.type(" ");
    t.when_idle([] { Expect_Back_In_Menu(); });
    Quit(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(protected_ && stored && restored);
    EXPECT_FALSE(fs::exists(container));
    auto disk = Disk(run.drive_c());
    for (const auto& [path, text] : c.restored) {
      EXPECT_EQ(disk[path], text) << path;
      EXPECT_EQ(Mtime(run.drive_c() + "/" + path), kStamp) << path;
    }
  }
}

// A container of that name exists: y replaces it (only at the end, with the
// new one complete), n and Esc keep it and the file; Y is no answer.
TEST(ProtectMenu, TheOverwriteQuestionIsAnsweredWithKeys) {
  struct Case {
    Keys answer;
    const char* says;  // after the answer
    bool replaced;
  } cases[] = {
      {{"y"}, "Done Protecting C:\\VAULT\\a.CLF.", true},
      {{"n"}, "Aborting Protection.", false},
      {{kEsc}, "Hit Any Key to Continue.", false},
      {{"Y", "n"}, "Aborting Protection.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.front());
    CFS_New_Profile = kProfileFast;
    ProgramRun run;
    Put_Tree(run);
    const std::string container = run.drive_c() + "/vault/a.clf";
    std::ofstream(container) << "old";
    auto& t = run.term();
    bool asked = false, answered = false, stored = false;
    t.type("m", kAfterSplashMs);
    Type(t, Protect_Keys(kToProtectFile, "a", kSrcFile));
    At_Wait(t, [&] {
      asked = Screen_Find("Warning:", nullptr, nullptr) &&
              Screen_Find("C:\\VAULT\\a.CLF already exists,OverWrite?", nullptr, nullptr);
      EXPECT_TRUE(asked) << Screen_Dump();
    });
    Type(t, c.answer);
    At_Wait(t, [&] {
      answered = Screen_Find(c.says, nullptr, nullptr) &&
                 Screen_Find("Hit Any Key to Continue.", nullptr, nullptr);
      EXPECT_TRUE(answered) << Screen_Dump();
      stored = Opens_With(container, kPassword);
    });
    t.type(" ");
    t.when_idle([] { Expect_Back_In_Menu(); });
    Quit(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(asked && answered);
    EXPECT_EQ(stored, c.replaced);
    EXPECT_EQ(fs::exists(run.drive_c() + "/src/a.txt"), !c.replaced);
    if (!c.replaced) {
      EXPECT_EQ(Disk(run.drive_c())["vault/a.clf"], "old");
    }
  }
}

// Unprotect into a directory where the file exists: y restores over it, n
// skips it and keeps the container (its copy would be lost otherwise), Esc
// stops with both kept.
TEST(UnprotectMenu, TheFileExistsQuestionIsAnsweredWithKeys) {
  struct Case {
    const char* answer;
    const char* says;
    const char* file;  // C:\SRC\A.TXT afterwards
    bool container_kept;
  } cases[] = {
      {"y", "Done UnProtecting C:\\VAULT\\A.CLF.", "alpha", false},
      {"n", " ... skipped", "newer", true},
      {kEsc, "User Aborted...", "newer", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    CFS_New_Profile = kProfileFast;
    ProgramRun run;
    Put_Tree(run);
    const std::string container = run.drive_c() + "/vault/a.clf";
    auto& t = run.term();
    bool asked = false, answered = false;
    t.type("m", kAfterSplashMs);
    Type(t, Protect_Keys(kToProtectFile, "a", kSrcFile));
    t.type(" ", kWaitMs);  // the protect's closing wait
    t.when_idle([&] { std::ofstream(run.drive_c() + "/src/a.txt") << "newer"; });
    Type(t, Unprotect_Keys({kDown, kDown}));  // into C:\SRC
    At_Wait(t, [&] {
      asked = Screen_Find("File Exists, OverWrite? (y/N)", nullptr, nullptr);
      EXPECT_TRUE(asked) << Screen_Dump();
    });
    t.type(c.answer);
    At_Wait(t, [&] {
      answered = Screen_Find(c.says, nullptr, nullptr);
      EXPECT_TRUE(answered) << Screen_Dump();
    });
    t.type(" ");
    t.when_idle([] { Expect_Back_In_Menu(); });
    Quit(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(asked && answered);
    EXPECT_EQ(Disk(run.drive_c())["src/a.txt"], c.file);
    EXPECT_EQ(fs::exists(container), c.container_kept);
  }
}

// A long path in the message window's title keeps its end, after "...\".
TEST(ProtectMenu, ALongPathIsShortenedInTheMessageWindowTitle) {
  // C:\ and five names of twelve characters: 67 characters.
  const char* const kDirs[] = {"firstdir.one", "seconddi.two", "thirddir.thr", "fourthdi.fou",
                               "fifthdir.fiv"};
  struct Case {
    const char* what;
    Keys keys;  // from the bar
    const char* title;
    Keys after;  // to the pull-down again
  } cases[] = {
      {"file",
       Join(kToProtectFile,
            {kEnter, kScan, kEnd, kEnter, "a\r", "Open Sesame\r", kEnter, kEnd, kEnter, kEnter}),
       "Protect File (...\\NDDI.TWO\\THIRDDIR.THR\\FOURTHDI.FOU\\FIFTHDIR.FIV\\A.TXT)",
       {" "}},
      {"directory",
       Join(kToProtectDir,
            {kEnter, kScan, kEnter, "deep\r", "Open Sesame\r", kEnter, kEnd, kEnter}),
       "Protect Directory (...\\I.TWO\\THIRDDIR.THR\\FOURTHDI.FOU\\FIFTHDIR.FIV\\*.*)",
       {" "}},
      {"unprotect",
       Join(kToUnprotect, {kEnter, kScan, kEnd, kEnter, kEnter, kEnter, kEnter}),
       "UnProtect Cofferlok (...\\IRDDIR.THR\\FOURTHDI.FOU\\FIFTHDIR.FIV\\BOXES.CLF)",
       {kEsc, " "}},  // the password panel, then the window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFS_New_Profile = kProfileFast;
    ProgramRun run;
    std::string host = run.drive_c();
    for (const char* d : kDirs) {
      host += std::string("/") + d;
      mkdir(host.c_str(), 0755);
    }
    std::ofstream(host + "/a.txt") << "alpha";
    Put_Reference_Container(host + "/boxes.clf");
    auto& t = run.term();
    std::string title;
    t.type("m", kAfterSplashMs);
    Type(t, c.keys);
    At_Wait(t, [&] { title = Screen_Text(7, 4, static_cast<int>(strlen(c.title))); });
    Type(t, c.after);
    t.when_idle([] { Expect_Back_In_Menu(); });
    Quit(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(title, c.title);
  }
}

}  // namespace
