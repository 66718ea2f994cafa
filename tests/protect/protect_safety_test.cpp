// What protect refuses and what it keeps: the whole system and the
// program's own folder, files that came or changed after they were read,
// files too large for the format, and containers that appeared meanwhile.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_temp_name.h"
#include "protect/protect_run.h"
#include "tests/protect/protect_fixture.h"
#include "tree/tree_paths.h"

namespace {

class Protect_Safety : public Protect_Test {
 protected:
  void SetUp() override {
    Protect_Test::SetUp();
    c.Dir("docs");
    c.File("docs/a.txt", "abc");
    c.File("docs/b.txt", "bee");
  }
  // Runs `act` once, at the first poll after the sink shows `after`.
  void When_Shown(const std::string& after, std::function<void()> act) {
    poll.hook = [this, after, act, done = false](long) mutable {
      if (!done && sink.text.find(after) != std::string::npos) {
        done = true;
        act();
      }
    };
  }
};

const char* const kWritten = "Done protecting C:\\DOCS\\*.* .\n";

TEST_F(Protect_Safety, FileThatCameAfterTheWalkStaysAndIsNamed) {
  When_Shown(kWritten, [this] { c.File("docs/new.txt", "new"); });
  EXPECT_EQ(Protect_Dir("C:\\DOCS"), Op_Outcome::kFailed) << sink.text;
  EXPECT_EQ(c.Read("docs/new.txt"), "new");
  EXPECT_FALSE(c.Exists("docs/a.txt"));
  EXPECT_NE(sink.text.find("C:\\DOCS\\NEW.TXT... Kept: not in the container\n"), std::string::npos)
      << sink.text;
  EXPECT_NE(sink.text.find("Kept directory (C:\\DOCS): not empty.\n"), std::string::npos);
  EXPECT_NE(sink.text.find("1 file was not protected and is still on disk (see above).\n"),
            std::string::npos);
  EXPECT_NE(Read(d / "box.clf").Find("DOCS\\A.TXT"), nullptr);
}

// A temporary of a run that ended: this run's name with a reaped child's pid.
std::string Gone_Temp_Name() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  std::string name = Dos_TempName();
  size_t pid_at = name.find('-', name.find('-', name.find('-', name.find('-') + 1) + 1) + 1) + 1;
  size_t pid_end = name.find('-', pid_at);
  char hex[32];
  std::snprintf(hex, sizeof hex, "%lx", static_cast<long>(pid));
  return name.replace(pid_at, pid_end - pid_at, hex);
}

TEST_F(Protect_Safety, TemporariesOfOtherRunsAreNeitherStoredNorDeleted) {
  // Another run's (here: this process's, so alive) holds the old content
  // of a file it replaced; a run that ended left one too.
  const std::string live = Dos_TempName(), gone = Gone_Temp_Name();
  c.File("docs/" + live, "old content of a replaced file");
  c.File("docs/" + gone, "half a file");
  EXPECT_EQ(Protect_Dir("C:\\DOCS"), Op_Outcome::kDone) << sink.text;
  Read_Result stored = Read(d / "box.clf");
  ASSERT_TRUE(stored.opened);
  std::vector<std::string> paths;
  for (const Stored_Item& i : stored.items) paths.push_back(i.path);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"DOCS", "DOCS\\A.TXT", "DOCS\\B.TXT"}));
  EXPECT_EQ(c.Read("docs/" + live), "old content of a replaced file");
  EXPECT_FALSE(c.Exists("docs/" + gone));
  EXPECT_FALSE(c.Exists("docs/a.txt"));
}

struct Change_Case {
  const char* name;
  std::function<void(const TempDir& c)> change;
};

const Change_Case kChanges[] = {
    {"Appended", [](const TempDir& c) { c.File("docs/a.txt", "abcd"); }},
    {"SameSizeDatePutBack",
     [](const TempDir& c) {
       struct stat st;
       stat((c / "docs/a.txt").c_str(), &st);
       c.File("docs/a.txt", "xyz");
       struct timespec times[2] = {st.st_atim, st.st_mtim};
       utimensat(AT_FDCWD, (c / "docs/a.txt").c_str(), times, 0);
     }},
    {"ReplacedByAnotherFile",
     [](const TempDir& c) {
       c.File("docs/other", "abc");
       rename((c / "docs/other").c_str(), (c / "docs/a.txt").c_str());
     }},
};

class Protect_Changed : public Protect_Safety, public ::testing::WithParamInterface<Change_Case> {};

TEST_P(Protect_Changed, FileChangedAfterItWasStoredStays) {
  std::string before;
  When_Shown(kWritten, [this, &before] {
    GetParam().change(c);
    before = c.Read("docs/a.txt");
  });
  // The stored copy is the older one: the run says the file is still there.
  EXPECT_EQ(Protect_Dir("C:\\DOCS"), Op_Outcome::kFailed) << sink.text;
  EXPECT_EQ(c.Read("docs/a.txt"), before) << "the newer file stays as it is";
  EXPECT_FALSE(c.Exists("docs/b.txt"));
  EXPECT_NE(sink.text.find("C:\\DOCS\\A.TXT... Kept: changed since it was protected\n"),
            std::string::npos)
      << sink.text;
  EXPECT_NE(sink.text.find("Kept directory (C:\\DOCS): not empty.\n"), std::string::npos);
  EXPECT_EQ(Read(d / "box.clf").Find("DOCS\\A.TXT")->data, "abc");
}

INSTANTIATE_TEST_SUITE_P(Changes, Protect_Changed, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change_Case>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(Protect_Safety, FileChangingWhileItIsReadIsAReadError) {
  c.File("docs/grow.bin", std::string(3 * 4096 + 10, 'g'));
  const struct {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"grows", [this] { c.File("docs/grow.bin", std::string(5 * 4096, 'h')); }},
      {"shrinks", [this] { truncate((c / "docs/grow.bin").c_str(), 100); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    sink.text.clear();
    std::string original = c.Read("docs/grow.bin");
    When_Shown("GROW.BIN. ", [&] { k.change(); });
    EXPECT_EQ(Protect_File("C:\\DOCS", "GROW.BIN"), Op_Outcome::kFailed);
    EXPECT_EQ(sink.text,
              "Protecting C:\\DOCS\\GROW.BIN. Error reading C:\\DOCS\\GROW.BIN: it changed while "
              "it was read.\nDeleting D:\\BOX.CLF.\n");
    EXPECT_TRUE(d.Names().empty());
    EXPECT_TRUE(c.Exists("docs/grow.bin"));
    c.File("docs/grow.bin", original);
  }
}

// Between the walk of a directory and the read of its file, something else
// takes the file's name: a link (to a file outside the drive) is never
// followed, another file is never stored in its place; nothing is deleted.
TEST_F(Protect_Safety, FileSwappedAfterTheWalkIsNotRead) {
  d.File("secret.txt", "not for the container");
  const struct {
    const char* name;
    std::function<void()> swap;
    const char* cause;
  } cases[] = {
      {"a link",
       [this] {
         ASSERT_EQ(unlink((c / "docs/b.txt").c_str()), 0);
         ASSERT_EQ(symlink((d / "secret.txt").c_str(), (c / "docs/b.txt").c_str()), 0);
       },
       "the file was not found"},
      {"another file",
       [this] {
         c.File("docs/other.tmp", "bee");
         ASSERT_EQ(rename((c / "docs/other.tmp").c_str(), (c / "docs/b.txt").c_str()), 0);
       },
       "it changed while it was read"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    sink.text.clear();
    // The first poll after the line is the one before the first file is read.
    When_Shown("Protecting C:\\DOCS\\*.* :\n", k.swap);
    EXPECT_EQ(Protect_Dir("C:\\DOCS"), Op_Outcome::kFailed) << sink.text;
    EXPECT_NE(sink.text.find(std::string("Error reading C:\\DOCS\\B.TXT: ") + k.cause + ".\n"),
              std::string::npos)
        << sink.text;
    EXPECT_EQ(d.Names(), std::vector<std::string>{"secret.txt"});
    EXPECT_EQ(c.Read("docs/a.txt"), "abc");
    EXPECT_EQ(d.Read("secret.txt"), "not for the container");
    unlink((c / "docs/b.txt").c_str());
    c.File("docs/b.txt", "bee");
    Scan();
  }
}

// The directory is replaced under its name after its files were listed:
// its files are still read through the directory that was listed, and the
// deletion finds that the name holds another directory now and keeps
// everything, naming each file.
TEST_F(Protect_Safety, DirectoryReplacedMeanwhileIsDetected) {
  When_Shown("Protecting C:\\DOCS\\*.* :\n", [this] {
    ASSERT_EQ(rename((c / "docs").c_str(), (c / "docs.old").c_str()), 0);
    c.Dir("docs");
    c.File("docs/a.txt", "a newcomer");
    c.File("docs/b.txt", "another newcomer");
  });
  EXPECT_EQ(Protect_Dir("C:\\DOCS"), Op_Outcome::kFailed) << sink.text;
  EXPECT_NE(sink.text.find("C:\\DOCS\\A.TXT... Kept: changed since it was protected\n"),
            std::string::npos)
      << sink.text;
  EXPECT_NE(sink.text.find("C:\\DOCS\\B.TXT... Kept: changed since it was protected\n"),
            std::string::npos)
      << sink.text;
  EXPECT_EQ(c.Read("docs/a.txt"), "a newcomer");
  EXPECT_EQ(c.Read("docs/b.txt"), "another newcomer");
  EXPECT_EQ(c.Read("docs.old/a.txt"), "abc");
  EXPECT_EQ(c.Read("docs.old/b.txt"), "bee");
  // What was stored is what was listed, never the newcomers.
  Read_Result box = Read(d / "box.clf");
  ASSERT_TRUE(box.opened);
  const Stored_Item* a = box.Find("DOCS\\A.TXT");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->data, "abc");
}

// A directory of many files is deleted by several threads; its lines still
// come in the order the files were stored.
TEST_F(Protect_Safety, DeletionLinesFollowTheStoredOrder) {
  for (int i = 0; i < 300; ++i) c.File("docs/Quarterly Figures " + std::to_string(i) + ".csv", "q");
  EXPECT_EQ(Protect_Dir("C:\\DOCS"), Op_Outcome::kDone) << sink.text.substr(0, 2000);
  std::vector<std::string> stored, deleted;
  std::istringstream in(sink.text);
  for (std::string line; std::getline(in, line);) {
    const std::string done = ". Done.", gone = "...Deleted";
    if (line.rfind("Protecting C:\\DOCS\\", 0) == 0 && line.size() > done.size() &&
        line.compare(line.size() - done.size(), done.size(), done) == 0)
      stored.push_back(line.substr(11, line.size() - 11 - done.size()));
    if (line.size() > gone.size() &&
        line.compare(line.size() - gone.size(), gone.size(), gone) == 0)
      deleted.push_back(line.substr(0, line.size() - gone.size()));
  }
  EXPECT_EQ(stored.size(), 302u);
  EXPECT_EQ(deleted, stored);
  EXPECT_FALSE(c.Exists("docs"));
}

TEST_F(Protect_Safety, FilesOf2GiBAreRefusedAndKept) {
  int fd = open((c / "docs/huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 2147483648LL), 0);  // sparse: nothing is read
  close(fd);
  int result = -1;
  EXPECT_EQ(Protect_File("C:\\DOCS", "HUGE.BIN", {}, &result), Op_Outcome::kFailed);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(sink.text,
            "C:\\DOCS\\HUGE.BIN is 2 GB or larger: a Cofferlok file cannot hold it; kept.\n");
  EXPECT_TRUE(d.Names().empty());

  sink.text.clear();
  Progress_Record progress;
  io.progress = &progress;
  EXPECT_EQ(Protect_Dir("C:\\DOCS"), Op_Outcome::kFailed) << sink.text;
  EXPECT_NE(sink.text.find("C:\\DOCS\\HUGE.BIN is 2 GB or larger: a Cofferlok file cannot hold "
                           "it; kept.\n"),
            std::string::npos)
      << sink.text;
  EXPECT_NE(sink.text.find("Kept directory (C:\\DOCS): not empty.\n"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat((c / "docs/huge.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 2147483648LL);
  EXPECT_FALSE(c.Exists("docs/a.txt"));
  Read_Result r = Read(d / "box.clf");
  EXPECT_EQ(r.Find("DOCS\\HUGE.BIN"), nullptr);
  EXPECT_NE(r.Find("DOCS\\B.TXT"), nullptr);
  EXPECT_EQ(progress.total, 6);
}

TEST_F(Protect_Safety, ContainerThatAppearedMeanwhileIsLeftAsItIs) {
  const struct {
    const char* name;
    bool existed;  // the question allowed replacing the old one
  } cases[] = {{"new", false}, {"replaced", true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    sink.text.clear();
    if (k.existed) d.File("box.clf", "old");
    question.answers = {1};
    question.next = 0;
    When_Shown(kWritten, [this] {
      d.File("other", "someone else's");
      rename((d / "other").c_str(), (d / "box.clf").c_str());
    });
    EXPECT_EQ(Protect_Dir("C:\\DOCS"), Op_Outcome::kFailed) << sink.text;
    EXPECT_NE(sink.text.find("Error: D:\\BOX.CLF appeared or changed meanwhile; it is left as it "
                             "is.\nError protecting directory.\n"),
              std::string::npos)
        << sink.text;
    EXPECT_EQ(d.Read("box.clf"), "someone else's");
    EXPECT_EQ(d.Names(), std::vector<std::string>{"box.clf"});
    EXPECT_EQ(c.Read("docs/a.txt"), "abc");
    unlink((d / "box.clf").c_str());
  }
}

// A root node for a drive that is not scanned (its host folder is too
// large to walk in a test, or too precious to touch).
void Unscanned_Root(char letter) {
  DT_Drive* drive = DT_DriveOf(letter);
  ASSERT_NE(drive, nullptr);
  DT_FreeTree(drive->root);
  drive->root = DT_NewNode();
  drive->root->find->name[0] = letter;
  drive->root->find->name[1] = ':';
}

TEST_F(Protect_Safety, WholeSystemAndTheProgramsFolderAreRefused) {
  // The root of a drive that is the host's "/", and of the drive the
  // program's own folder gets. Nothing may be touched should the refusal
  // fail: the poll would stop everything at once, and nothing is deleted.
  poll.stop_at = 1;
  Protect_Options keep;
  keep.keep = true;
  for (bool whole_system : {true, false}) {
    SCOPED_TRACE(whole_system ? "C=/" : "program folder");
    std::string msg;
    std::string drives = (whole_system ? "C=/;D=" : "C=" + c.path() + ";D=") + d.path();
    ASSERT_EQ(Dos_InitFrom(drives.c_str(), SUITE_BUILD_DIR, d.path(), &msg), 0) << msg;
    char letter = whole_system ? 'C' : static_cast<char>('A' + Dos_ProgDrive());
    ASSERT_TRUE(whole_system || Dos_ProgDrive() >= 0);
    DT_FreeAll();
    DT_InitDrives();
    DT_ScanDrive(DT_DriveOf('D'));
    Unscanned_Root(letter);
    sink.text.clear();
    Sel_List* sel = Sel_New(DT_DriveOf(letter)->root);
    Op_Outcome outcome = Op_Outcome::kDone;
    EXPECT_EQ(CFS_Protect_Dir(sel, io, keep, &outcome), 0);
    CFS_FreeSel(sel);
    EXPECT_EQ(outcome, Op_Outcome::kFailed);
    EXPECT_EQ(sink.text, std::string("Error: ") + letter +
                             ":\\ holds the whole system or this program; it cannot be "
                             "protected.\n");
    EXPECT_EQ(poll.polls, 0);
    EXPECT_TRUE(d.Names().empty());
  }
}

TEST_F(Protect_Safety, DirectoriesHoldingTheProgramAreRefused) {
  std::string saved = Protect_Program_Folder();
  c.Dir("tools");
  c.Dir("tools/bin");
  Protect_Set_Program_Folder(c / "tools/bin");
  for (const char* dir : {"C:\\", "C:\\TOOLS", "C:\\TOOLS\\BIN"}) {
    SCOPED_TRACE(dir);
    sink.text.clear();
    EXPECT_EQ(Protect_Dir(dir), Op_Outcome::kFailed);
    EXPECT_EQ(sink.text, std::string("Error: ") + dir +
                             " holds the whole system or this program; it cannot be protected.\n");
  }
  EXPECT_EQ(Protect_Dir("C:\\DOCS"), Op_Outcome::kDone) << "a directory beside it is not";
  Protect_Set_Program_Folder(saved);
  EXPECT_TRUE(c.Exists("tools/bin"));
}

}  // namespace
