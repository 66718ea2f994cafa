// Copy Files, Delete Files and Rename File from their menu items, walked
// with keys on a headless screen over temporary drives.
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "frame/operations.h"
#include "platform/dos/dos_faults.h"
#include "tests/support/key_bytes.h"
#include "tests/tree/selection_fixture.h"
#include "tree/tree_window.h"
#include "ui/abort.h"

namespace {

// The work polls for Esc between its steps without the clock moving; a step
// this long after the one before runs only where the program waits: a
// question, a panel or the closing wait.
constexpr int kWaitMs = 500;
constexpr const char* kCtrlF10 = "\x1b[21;5~";  // clears a panel's field

// The message area inside the frame of screen 17.
constexpr int kTitleRow = 7, kTitleCol = 4;
constexpr int kAreaTop = 9, kAreaLeft = 3, kAreaRows = 8, kAreaCols = 73;

class Files_Menu : public SelectionScreen {
 protected:
  void SetUp() override {
    SelectionScreen::SetUp();
    DT_WireTreeWindow();
    List_Columns = 4;
    Attr_Table[5] = 0x1B;
    Attr_Table[6] = 0x30;
    Attr_Table[15] = 0x1E;
    Attr_Table[21] = 0x4F;
    Attr_Table[24] = 0x1B;
  }
  void TearDown() override {
    List_Columns = 4;
    SelectionScreen::TearDown();
  }
  // C: and D: again, now over these host folders.
  void Drives(const std::string& c_host, const std::string& d_host) {
    DT_FreeAll();
    std::string msg;
    std::string list = "C=" + c_host + ";D=" + d_host;
    ASSERT_EQ(Dos_InitFrom(list.c_str(), SUITE_BUILD_DIR, c_host, &msg), 0) << msg;
    DT_InitDrives();
  }
  static int Run(int (*handler)(MU_KeyRec*, MU_Pos*, void*)) {
    MU_KeyRec enter{0x0D, 0x1C};
    return handler(&enter, nullptr, nullptr);
  }
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) term.type(k);
  }
  // At the closing wait: the window's title and report (rows joined, trailing
  // blanks cut, the wait's line and the blank before it left out), then a key.
  void Report_At_Wait(std::string* title, std::string* report) {
    term.when_idle(
        [title, report] {
          std::string t = Screen_Text(kTitleRow, kTitleCol, kAreaCols - 2);
          *title = t.erase(t.find_last_not_of(' ') + 1);
          std::string text;
          for (int r = 0; r < kAreaRows; ++r) {
            std::string row = Screen_Text(kAreaTop + r, kAreaLeft, kAreaCols);
            row.erase(row.find_last_not_of(' ') + 1);
            if (row == "Hit Any Key to Continue.") break;
            text += row + "\n";
          }
          while (text.size() >= 2 && text.substr(text.size() - 2) == "\n\n") text.pop_back();
          *report = text;
          EXPECT_TRUE(Screen_Find("Hit Any Key to Continue.", nullptr, nullptr)) << Screen_Dump();
        },
        kWaitMs);
    term.type(" ");
  }
  std::string Cwd() {
    char cwd[kPathSize];
    return DT_GetCwd(cwd) ? cwd : "";
  }
};

using Keys_List = std::vector<std::string>;

// The tree lists directories in the disk's order: its keys go by letter.
constexpr const char* kToSrc = "s";
constexpr const char* kToDst = "d";

// From the drive menu of the current drive C:: its tree, the directory a
// key leads to (Home: the root), and in the list Enter on the files of the
// first `marks` columns, then F10.
Keys_List Pick_Files(const char* dir, int marks) {
  Keys_List keys = {kEnter, dir, kEnter};
  for (int i = 0; i < marks; ++i) {
    if (i > 0) keys.push_back(kRight);
    keys.push_back(kEnter);
  }
  keys.push_back(kF10);
  return keys;
}

const std::map<std::string, std::string> kContents = {
    {"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.txt", "gamma"}};

// C:\DST holding an old B.TXT, and C:\SRC holding A.TXT, B.TXT and C.TXT.
void Put_Copy_Fixture(const TempDir& c) {
  c.Dir("dst");
  c.Dir("src");
  for (const auto& [name, text] : kContents) c.File("src/" + name, text);
  c.File("dst/b.txt", "old b");
}

const Keys_List kCopyAll = Pick_Files(kToSrc, 3);
const Keys_List kIntoDst = {kEnter, kToDst, kEnter};

// The answer to the overwrite question decides B.TXT; Esc ends the run and
// the handler with it, anything else offers a new choice.
TEST_F(Files_Menu, CopyAsksBeforeOverwritingAndFollowsTheAnswer) {
  struct Case {
    const char* answer;
    const char* after_question;
    const char* new_b;
    bool c_copied;
  } cases[] = {
      {"n", " ... skipping\nCopying C.TXT...Done.\nDone...\n", "old b", true},
      {"y", "Done.\nCopying C.TXT...Done.\nDone...\n", "beta", true},
      {kEsc, "User Aborted...\n", "old b", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    TempDir fresh;
    Put_Copy_Fixture(fresh);
    Drives(fresh.path(), d.path());
    Keys(kCopyAll);
    Keys(kIntoDst);
    term.type(k.answer, kWaitMs);
    std::string title, report;
    Report_At_Wait(&title, &report);
    bool again = false;
    if (std::string(k.answer) != kEsc) {
      term.when_idle([&] { again = Screen_Find("Select a Drive", nullptr, nullptr); });
      term.type(kEsc);
    }
    EXPECT_EQ(Run(CFS_Copy_Files_FUNCT), 0);
    EXPECT_EQ(title, "Copy File(s) to C:\\DST\\");
    EXPECT_EQ(report, std::string("Copying A.TXT...Done.\nCopying B.TXT...\n"
                                  "File Exists, OverWrite? (y/N)") +
                          k.after_question);
    EXPECT_EQ(again, std::string(k.answer) != kEsc);
    EXPECT_EQ(fresh.Read("dst/a.txt"), "alpha");
    EXPECT_EQ(fresh.Read("dst/b.txt"), k.new_b);
    EXPECT_EQ(fresh.Exists("dst/c.txt"), k.c_copied);
    EXPECT_EQ(fresh.Names("dst").size(), k.c_copied ? 3U : 2U) << "no temporary is left";
    EXPECT_EQ(fresh.Read("src/b.txt"), "beta");
    EXPECT_EQ(Cwd(), "C:\\");
    EXPECT_TRUE(WN_DisplayList().empty());
  }
}

// The same host file under another path is never copied onto itself: the
// same directory chosen as the target, or a second name of the file on
// another drive.
TEST_F(Files_Menu, CopyOntoItselfIsRefusedWithItsLine) {
  struct Case {
    const char* what;
    bool linked;  // D:\A.TXT is a second name of C:\SRC\A.TXT
    Keys_List target;
    const char* line;
  } cases[] = {
      {"same directory", false, {kEnter, kToSrc, kEnter}, "C:\\SRC\\A.TXT is A.TXT itself"},
      {"another drive", true, {kDown, kEnter, kHome, kEnter}, "D:\\A.TXT is A.TXT itself"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TempDir fresh;
    Put_Copy_Fixture(fresh);
    TempDir other;
    if (k.linked) {
      ASSERT_EQ(link((fresh / "src/a.txt").c_str(), (other / "a.txt").c_str()), 0);
    }
    Drives(fresh.path(), other.path());
    Keys(Pick_Files(kToSrc, 1));
    Keys(k.target);
    std::string title, report;
    Report_At_Wait(&title, &report);
    term.type(kEsc);
    EXPECT_EQ(Run(CFS_Copy_Files_FUNCT), 0);
    EXPECT_EQ(report, "Copying A.TXT...\n" + std::string(k.line) + ": not copied.\nDone...\n");
    EXPECT_EQ(fresh.Read("src/a.txt"), "alpha");
    EXPECT_EQ(fresh.Names("src"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  }
}

// A full disk while the copy writes: its line, the end of the run, and the
// old target and the source as they were.
TEST_F(Files_Menu, CopyOnAFullDiskKeepsEveryByte) {
  Put_Copy_Fixture(c);
  Drives(c.path(), d.path());
  Keys(Pick_Files(kToSrc, 2));
  Keys(kIntoDst);
  term.when_idle([] { Dos_InjectFault(Dos_Call::kWrite, 1, ENOSPC); }, kWaitMs);
  term.type("y");
  std::string title, report;
  Report_At_Wait(&title, &report);
  term.when_idle([] { Dos_ClearFaults(); });
  term.type(kEsc);
  EXPECT_EQ(Run(CFS_Copy_Files_FUNCT), 0);
  Dos_ClearFaults();
  // The window breaks the line at its width.
  EXPECT_EQ(report,
            "Copying A.TXT...Done.\nCopying B.TXT...\nFile Exists, OverWrite? (y/N)Error "
            "writing C:\\DST\\B.TXT: the disk is full\n.\nUser Aborted...\n");
  EXPECT_EQ(c.Read("dst/b.txt"), "old b");
  EXPECT_EQ(c.Names("dst"), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(c.Read("src/b.txt"), "beta");
}

// Ctrl-C while a file is being written over an old one: the run ends, the
// old target and the source stay as they were, and no part is left.
TEST_F(Files_Menu, CtrlCDuringACopyKeepsEveryByte) {
  Put_Copy_Fixture(c);
  // Three of the copy's 1 MiB blocks; it asks for abort every 4096 bytes.
  std::string big(3 << 20, 'x');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
  c.File("src/b.txt", big);
  Drives(c.path(), d.path());
  Keys(Pick_Files(kToSrc, 3));
  Keys(kIntoDst);
  term.when_idle([] { Dos_CountCalls(); }, kWaitMs);  // at the overwrite question
  term.type("y");
  // Each poll of the transfer is a moment the program is idle, and drops
  // the key it finds: the break comes in the second block.
  for (int i = 0; i < 300; ++i) term.type("x");
  term.when_idle([] { raise(SIGINT); });
  EXPECT_EQ(Run(CFS_Copy_Files_FUNCT), 0);
  long blocks = Dos_Calls(Dos_Call::kRead);
  Dos_ClearFaults();
  EXPECT_EQ(blocks, 1) << "the break came while the file was read";
  EXPECT_EQ(c.Read("dst/b.txt"), "old b");
  EXPECT_EQ(c.Names("dst"), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_TRUE(c.Read("src/b.txt") == big);
}

// One question per file; Esc stops at once; a read-only file ends the run.
TEST_F(Files_Menu, DeleteAsksForEachFile) {
  struct Case {
    const char* what;
    Keys_List answers;
    bool a_read_only;
    const char* report;
    std::vector<std::string> left;
    bool again;  // a new choice is offered
  } cases[] = {
      {"y n y",
       {"y", "n", "y"},
       false,
       "Deleting A.TXT...Are You Sure?[y/n]Y ...Deleted.\n"
       "Deleting B.TXT...Are You Sure?[y/n]N ...Skiping.\n"
       "Deleting C.TXT...Are You Sure?[y/n]Y ...Deleted.\n"
       "Done with selected files.\n",
       {"b.txt"},
       true},
      {"n n n",
       {"n", "n", "n"},
       false,
       "Deleting A.TXT...Are You Sure?[y/n]N ...Skiping.\n"
       "Deleting B.TXT...Are You Sure?[y/n]N ...Skiping.\n"
       "Deleting C.TXT...Are You Sure?[y/n]N ...Skiping.\n"
       "Done with selected files.\n",
       {"a.txt", "b.txt", "c.txt"},
       true},
      {"y Esc",
       {"y", kEsc},
       false,
       "Deleting A.TXT...Are You Sure?[y/n]Y ...Deleted.\n"
       "Deleting B.TXT...Are You Sure?[y/n]User Aborted...\n",
       {"b.txt", "c.txt"},
       false},
      {"read-only",
       {"y"},
       true,
       "Deleting A.TXT...Are You Sure?[y/n]Y ...Error in deleting.\n",
       {"a.txt", "b.txt", "c.txt"},
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TempDir fresh;
    Put_Copy_Fixture(fresh);
    if (k.a_read_only) chmod((fresh / "src/a.txt").c_str(), 0444);
    Drives(fresh.path(), d.path());
    Keys(kCopyAll);
    for (const std::string& answer : k.answers) term.type(answer, kWaitMs);
    std::string title, report;
    Report_At_Wait(&title, &report);
    bool again = false;
    if (k.again) {
      term.when_idle([&] { again = Screen_Find("Select a Drive", nullptr, nullptr); });
      term.type(kEsc);
    }
    EXPECT_EQ(Run(CFS_Del_Files_FUNCT), 0);
    EXPECT_EQ(title, "Delete File(s) from C:\\SRC\\");
    EXPECT_EQ(report, k.report);
    EXPECT_EQ(again, k.again);
    EXPECT_EQ(fresh.Names("src"), k.left);
    for (const std::string& name : k.left)
      EXPECT_EQ(fresh.Read("src/" + name), kContents.at(name)) << name;
    EXPECT_EQ(Cwd(), "C:\\");
  }
}

// Rename picks the file, then a directory of the same drive, then asks the
// new name there.
TEST_F(Files_Menu, RenameMovesTheFileUnderItsNewName) {
  Put_Copy_Fixture(c);
  Drives(c.path(), d.path());
  Keys({kEnter, kToSrc, kEnter, kEnter});  // C:\SRC\A.TXT
  term.when_idle([] { EXPECT_FALSE(Screen_Find("Select a Drive", nullptr, nullptr)); });
  Keys({kToDst, kEnter});
  term.when_idle([] {
    EXPECT_EQ(Screen_Text(12, 27, 23), "Enter New Name For File") << Screen_Dump();
    EXPECT_EQ(Screen_Text(14, 33, 12), "A.TXT       ");
    EXPECT_TRUE(Screen_Find("ESC - Abort <\xD9 or F10 to Confirm", nullptr, nullptr));
  });
  Keys({kCtrlF10, "NEW.TXT\r"});
  std::string title, report;
  Report_At_Wait(&title, &report);
  term.type(kEsc);
  EXPECT_EQ(Run(CFS_Ren_File_FUNCT), 0);
  EXPECT_EQ(title, "Rename File");
  EXPECT_EQ(report, "Renaming from:\nC:\\SRC\\A.TXT\nTo:\nC:\\DST\\NEW.TXT\nDone...\n");
  EXPECT_EQ(c.Names("src"), (std::vector<std::string>{"b.txt", "c.txt"}));
  EXPECT_EQ(c.Names("dst"), (std::vector<std::string>{"b.txt", "new.txt"}));
  EXPECT_EQ(c.Read("dst/new.txt"), "alpha");
  EXPECT_EQ(c.Read("dst/b.txt"), "old b");
  EXPECT_EQ(Cwd(), "C:\\");
}

// Names that are invalid or taken in the target directory, in any letter
// case, are refused in the panel; Esc there renames nothing.
TEST_F(Files_Menu, RenameRefusesInvalidAndTakenNames) {
  Put_Copy_Fixture(c);
  c.File("dst/Other.txt", "other");
  c.File("dst/Long Name.txt", "long");  // LONGNA~1.TXT to DOS
  Drives(c.path(), d.path());
  Keys({kEnter, kToSrc, kEnter, kEnter, kToDst, kEnter});  // A.TXT into C:\DST
  std::vector<std::string> refused;
  int bells = 0;
  const std::vector<std::string> names = {"B.TXT", "OTHER.TXT", "other.TXT", "LONGNA~1.TXT",
                                          "A.B.C", "FILE.TEXT", "A B"};
  for (const std::string& name : names) {
    Keys({kCtrlF10, name + "\r"});
    term.when_idle([&, name] {
      if (Screen_Find("That Name is Invalid! Enter Another Name.", nullptr, nullptr))
        refused.push_back(name);
      bells = term.bells();
    });
  }
  term.type("x");
  term.when_idle([] {
    EXPECT_FALSE(Screen_Find("That Name is Invalid!", nullptr, nullptr));
    EXPECT_TRUE(Screen_Find("ESC - Abort", nullptr, nullptr)) << "any key puts the hint back";
  });
  term.type(kEsc);  // the panel
  term.when_idle([] { EXPECT_TRUE(Screen_Find("Select a Drive", nullptr, nullptr)); });
  term.type(kEsc);
  EXPECT_EQ(Run(CFS_Ren_File_FUNCT), 0);
  EXPECT_EQ(refused, names);
  EXPECT_EQ(bells, static_cast<int>(names.size()));
  EXPECT_EQ(c.Names("src"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(c.Names("dst"), (std::vector<std::string>{"Long Name.txt", "Other.txt", "b.txt"}));
  EXPECT_EQ(c.Read("dst/Other.txt"), "other");
  EXPECT_EQ(Cwd(), "C:\\");
}

// DOS refuses to rename a read-only file; the window says so.
TEST_F(Files_Menu, RenameOfAReadOnlyFileFails) {
  Put_Copy_Fixture(c);
  chmod((c / "src/a.txt").c_str(), 0444);
  Drives(c.path(), d.path());
  Keys({kEnter, kToSrc, kEnter, kEnter, kHome, kEnter});  // A.TXT, the root
  Keys({kCtrlF10, "NEW.TXT\r"});
  std::string title, report;
  Report_At_Wait(&title, &report);
  term.type(kEsc);
  EXPECT_EQ(Run(CFS_Ren_File_FUNCT), 0);
  EXPECT_EQ(report, "Renaming from:\nC:\\SRC\\A.TXT\nTo:\nC:\\NEW.TXT\nError Renaming...\n");
  EXPECT_EQ(c.Read("src/a.txt"), "alpha");
  EXPECT_FALSE(c.Exists("NEW.TXT"));
}

// Only Enter runs an operation; the menus' other keys leave it alone.
TEST_F(Files_Menu, OtherKeysThanEnterDoNothing) {
  for (auto handler : {CFS_Copy_Files_FUNCT, CFS_Del_Files_FUNCT, CFS_Ren_File_FUNCT}) {
    MU_KeyRec right{0x00, 0x4D};
    EXPECT_EQ(handler(&right, nullptr, nullptr), 0);
  }
  EXPECT_TRUE(WN_DisplayList().empty());
}

}  // namespace
