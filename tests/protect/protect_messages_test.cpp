// What Protect File and Protect Directory say, word for word: the main
// paths, the titles, and each line of the failure table with what is left
// on the disk afterwards.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <functional>

#include "container/container_buffers.h"
#include "platform/dos/dos_faults.h"
#include "tests/protect/protect_fixture.h"

namespace {

// Gives each test the same small tree, with one file at each of two levels, so that messages,
// deletions and poll counts are predictable.
class Protect_Messages : public Protect_Test {
 protected:
  void SetUp() override {
    Protect_Test::SetUp();
    c.Dir("docs");
    c.File("docs/a.txt", "abc");
    c.Dir("docs/sub");
    c.File("docs/sub/b.txt", "b");
  }
};

// The order matters: everything is written before the first original is deleted, and directories
// go from the deepest up. The closing line comes last here, while Protect File prints it before
// its deletion.
const char* const kDirDone =
    "Protecting C:\\DOCS\\*.* :\n"
    "Protecting C:\\DOCS\\A.TXT. Done.\n"
    "Protecting C:\\DOCS\\SUB\\*.* :\n"
    "Protecting C:\\DOCS\\SUB\\B.TXT. Done.\n"
    "Done protecting C:\\DOCS\\SUB\\*.* .\n"
    "Done protecting C:\\DOCS\\*.* .\n"
    "C:\\DOCS\\A.TXT...Deleted\n"
    "C:\\DOCS\\SUB\\B.TXT...Deleted\n"
    "Removed directory (C:\\DOCS\\SUB).\n"
    "Removed directory (C:\\DOCS).\n"
    "Done Protecting D:\\BOX.CLF.\n";

TEST_F(Protect_Messages, DirectoryMainPath) {
  // Starts at a value neither outcome below expects, so a result that was never set shows.
  int result = -1;
  EXPECT_EQ(Protect_Dir("C:\\DOCS", {}, &result), Op_Outcome::kDone);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(sink.text, kDirDone);
  EXPECT_EQ(sink.titles, std::vector<std::string>{"Protect Directory (C:\\DOCS\\*.*)"});
  EXPECT_EQ(sink.ends, 1);
}

TEST_F(Protect_Messages, FileMainPath) {
  int result = -1;
  EXPECT_EQ(Protect_File("C:\\DOCS", "A.TXT", {}, &result), Op_Outcome::kDone);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(sink.text,
            "Protecting C:\\DOCS\\A.TXT. Done.\n"
            "Done Protecting D:\\BOX.CLF.\n"
            "C:\\DOCS\\A.TXT...Deleted\n");
  EXPECT_EQ(sink.titles, std::vector<std::string>{"Protect File (C:\\DOCS\\A.TXT)"});
  EXPECT_EQ(sink.ends, 1);
  EXPECT_FALSE(c.Exists("docs/a.txt"));
  // Protect File takes only the chosen file; its neighbours in the tree stay.
  EXPECT_TRUE(c.Exists("docs/sub/b.txt"));
}

TEST_F(Protect_Messages, LongPathsAreShortenedInTheTitle) {
  c.Dir("longdir1");
  std::string rel = "longdir1";
  // Adds five levels to the first one. "C:\LONGDIR1" has 11 characters and each further level adds
  // 9, which makes 56.
  for (int i = 2; i <= 6; ++i) {
    rel += "/longdir" + std::to_string(i);
    c.Dir(rel);
  }
  c.File(rel + "/a.txt", "a");
  // C:\LONGDIR1\...\LONGDIR6 is 56 characters.
  const char* dir = "C:\\LONGDIR1\\LONGDIR2\\LONGDIR3\\LONGDIR4\\LONGDIR5\\LONGDIR6";
  Protect_Options keep;
  // The originals stay, so the second operation finds the same directory. It also gets its own
  // container, which avoids the overwrite question.
  keep.keep = true;
  Protect_File(dir, "A.TXT", keep);
  Set_Container("D:\\BOX2.CLF");
  Protect_Dir(dir, keep);
  // Both titles come out at exactly 72 characters. "Protect File (" and ")" take 15 and leave 57
  // for the path: "...\" and its last 53 characters. "Protect Directory (" and ")" take 20 and
  // leave 52: "...\" and the last 48. The cut goes by length, so it can fall inside a name, as in
  // "R1".
  EXPECT_EQ(sink.titles,
            (std::vector<std::string>{
                "Protect File (...\\R1\\LONGDIR2\\LONGDIR3\\LONGDIR4\\LONGDIR5\\LONGDIR6\\A.TXT)",
                "Protect Directory (...\\LONGDIR2\\LONGDIR3\\LONGDIR4\\LONGDIR5\\LONGDIR6\\*.*)"}))
      << sink.text;
  for (const std::string& t : sink.titles) EXPECT_LE(t.size(), 72u);
}

enum class Op { kFile, kDir };
// kOld means the file still holds the text "old"; kNew means a container that opens and reads
// through to its end.
enum class Left { kNone, kOld, kNew };  // what D:\BOX.CLF is afterwards

// One row is a complete scenario: what is on the disk, what the user answers and when he stops,
// then the exact text and what must be left. The outcome and the result are separate fields
// because they do not follow each other.
struct Failure_Case {
  const char* name;
  Op op;
  const char* file;  // Protect File's chosen name (null: none)
  const char* container;
  // Used in order; -1 stands for ESC at the question. A question beyond the end of the list is
  // answered as a stop too.
  std::vector<int> answers;
  // Polls are counted over the whole operation, so a poll added or removed in the product shifts
  // the rows that use this. From that call on every poll asks to stop.
  long stop_at;  // the poll that stops (0: none)
  std::function<void(const TempDir& c, const TempDir& d)> setup;
  std::string text;
  Op_Outcome outcome;
  int result;
  Left left;
  // Looks at A.TXT even where another file was chosen, so a row that protects BOX.CLF succeeds and
  // still has true here.
  bool a_kept;  // C:\DOCS\A.TXT is still there
};

// Its content is no container, so an old file that survived cannot be mistaken for a new one.
void Old_Box(const TempDir&, const TempDir& d) {
  d.File("box.clf", "old");
}
void Read_Fault(const TempDir&, const TempDir&) {
  // The first read made through the DOS layer fails once the operation runs. TearDown clears the
  // fault.
  Dos_InjectFault(Dos_Call::kRead, 1, EIO);
}
void Read_Only_A(const TempDir& c, const TempDir&) {
  // On the host a file without write permission can still be unlinked from a writable directory,
  // so the refusal these rows expect comes from the program's own handling of read-only files.
  chmod((c / "docs/a.txt").c_str(), 0444);
}
void Nothing(const TempDir&, const TempDir&) {}

const std::string kWarn = "Warning:\nD:\\BOX.CLF already exists,OverWrite?\n";
const std::string kFileDone =
    "Protecting C:\\DOCS\\A.TXT. Done.\nDone Protecting D:\\BOX.CLF.\nC:\\DOCS\\A.TXT...Deleted\n";
const std::string kDirWritten =
    "Protecting C:\\DOCS\\*.* :\n"
    "Protecting C:\\DOCS\\A.TXT. Done.\n"
    "Protecting C:\\DOCS\\SUB\\*.* :\n"
    "Protecting C:\\DOCS\\SUB\\B.TXT. Done.\n"
    "Done protecting C:\\DOCS\\SUB\\*.* .\n"
    "Done protecting C:\\DOCS\\*.* .\n";
const std::string kOneKept = "1 file was not protected and is still on disk (see above).\n";
const std::string kNotInTree =
    "Error: Can't save CLF in directory or in a sub-directory\n       that is protected.\n";
constexpr Op_Outcome kDone = Op_Outcome::kDone;
constexpr Op_Outcome kFailed = Op_Outcome::kFailed;
constexpr Op_Outcome kAborted = Op_Outcome::kAborted;

const Failure_Case kCases[] = {
    {"FileWithoutChoice",
     Op::kFile,
     nullptr,
     "D:\\BOX.CLF",
     {},
     0,
     Nothing,
     "Error Invalid file selection\n",
     kFailed,
     0,
     Left::kNone,
     true},
    {"FileIsItsOwnContainer",
     Op::kFile,
     "BOX.CLF",
     "c:\\docs\\box.clf",
     {},
     0,
     [](const TempDir& c, const TempDir&) { c.File("docs/box.clf", "mine"); },
     "Error: attempted to protect file:C:\\DOCS\\BOX.CLF\n as c:\\docs\\box.clf\n"
     "You cannot Protect a file under its original name.\n",
     kFailed,
     0,
     Left::kNone,
     true},
    {"FileOfTheContainersNameElsewhere",
     Op::kFile,
     "BOX.CLF",
     "D:\\BOX.CLF",
     {},
     0,
     [](const TempDir& c, const TempDir&) { c.File("docs/box.clf", "mine"); },
     "Protecting C:\\DOCS\\BOX.CLF. Done.\nDone Protecting D:\\BOX.CLF.\n"
     "C:\\DOCS\\BOX.CLF...Deleted\n",
     kDone,
     1,
     Left::kNew,
     true},
    {"ContainerInsideTheTree",
     Op::kDir,
     nullptr,
     "C:\\DOCS\\SUB\\BOX.CLF",
     {},
     0,
     Nothing,
     kNotInTree,
     kFailed,
     0,
     Left::kNone,
     true},
    {"ContainerWhereTheTreeKnowsNothing",
     Op::kDir,
     nullptr,
     "D:\\NOWHERE\\BOX.CLF",
     {},
     0,
     Nothing,
     kNotInTree,
     kFailed,
     0,
     Left::kNone,
     true},
    {"FileOverwriteYes",
     Op::kFile,
     "A.TXT",
     "D:\\BOX.CLF",
     {1},
     0,
     Old_Box,
     kWarn + kFileDone,
     kDone,
     1,
     Left::kNew,
     false},
    {"DirOverwriteYes",
     Op::kDir,
     nullptr,
     "D:\\BOX.CLF",
     {1},
     0,
     Old_Box,
     kWarn + kDirDone,
     kDone,
     1,
     Left::kNew,
     false},
    {"FileOverwriteNo",
     Op::kFile,
     "A.TXT",
     "D:\\BOX.CLF",
     {0},
     0,
     Old_Box,
     kWarn + "Aborting Protection.\n",
     kFailed,
     0,
     Left::kOld,
     true},
    {"DirOverwriteNo",
     Op::kDir,
     nullptr,
     "D:\\BOX.CLF",
     {0},
     0,
     Old_Box,
     kWarn + "Aborting Protection.\n",
     kFailed,
     0,
     Left::kOld,
     true},
    {"FileOverwriteEsc",
     Op::kFile,
     "A.TXT",
     "D:\\BOX.CLF",
     {-1},
     0,
     Old_Box,
     kWarn,
     kAborted,
     0,
     Left::kOld,
     true},
    {"DirOverwriteEsc",
     Op::kDir,
     nullptr,
     "D:\\BOX.CLF",
     {-1},
     0,
     Old_Box,
     kWarn,
     kAborted,
     0,
     Left::kOld,
     true},
    {"FileCannotBeCreated",
     Op::kFile,
     "A.TXT",
     "D:\\NOWHERE\\BOX.CLF",
     {},
     0,
     Nothing,
     "Error openning D:\\NOWHERE\\BOX.CLF for writing: the path was not found.\n",
     kFailed,
     0,
     Left::kNone,
     true},
    {"DirCannotBeCreated",
     Op::kDir,
     nullptr,
     "D:\\ADIR",
     {1},
     0,
     [](const TempDir&, const TempDir& d) { d.Dir("adir"); },
     "Warning:\nD:\\ADIR already exists,OverWrite?\nError openning D:\\ADIR for writing: "
     "access denied.\n",
     kFailed,
     0,
     Left::kNone,
     true},
    {"FileReadError",
     Op::kFile,
     "A.TXT",
     "D:\\BOX.CLF",
     {},
     0,
     Read_Fault,
     "Protecting C:\\DOCS\\A.TXT. Error reading C:\\DOCS\\A.TXT: a read or write error.\nDeleting "
     "D:\\BOX.CLF.\n",
     kFailed,
     1,
     Left::kNone,
     true},
    {"DirReadError",
     Op::kDir,
     nullptr,
     "D:\\BOX.CLF",
     {},
     0,
     Read_Fault,
     "Protecting C:\\DOCS\\*.* :\nProtecting C:\\DOCS\\A.TXT. Error reading C:\\DOCS\\A.TXT: a "
     "read or write error.\n"
     "Error protecting C:\\DOCS\\*.* .\nError protecting directory.\nDeleting D:\\BOX.CLF.\n",
     kFailed,
     0,
     Left::kNone,
     true},
    {"FileReadOnlySource",
     Op::kFile,
     "A.TXT",
     "D:\\BOX.CLF",
     {},
     0,
     Read_Only_A,
     "Protecting C:\\DOCS\\A.TXT. Done.\nDone Protecting D:\\BOX.CLF.\n"
     "C:\\DOCS\\A.TXT...Error removing file\nStill on disk: C:\\DOCS\\A.TXT\n" +
         kOneKept,
     kFailed,
     1,
     Left::kNew,
     true},
    {"DirReadOnlySource",
     Op::kDir,
     nullptr,
     "D:\\BOX.CLF",
     {},
     0,
     Read_Only_A,
     kDirWritten + "C:\\DOCS\\A.TXT...Error removing file\nC:\\DOCS\\SUB\\B.TXT...Deleted\n" +
         "Removed directory (C:\\DOCS\\SUB).\nKept directory (C:\\DOCS): not empty.\n" +
         "Done Protecting D:\\BOX.CLF.\nStill on disk: C:\\DOCS\\A.TXT\n" + kOneKept,
     kFailed,
     1,
     Left::kNew,
     true},
    {"FileEscBeforeTheContainer",
     Op::kFile,
     "A.TXT",
     "D:\\BOX.CLF",
     {},
     1,
     Nothing,
     "User Aborted...\n",
     kAborted,
     1,
     Left::kNone,
     true},
    {"FileEscAfterItsCreation",
     Op::kFile,
     "A.TXT",
     "D:\\BOX.CLF",
     {},
     2,
     Nothing,
     "User Aborted...\nD:\\BOX.CLF Deleted.\n",
     kAborted,
     1,
     Left::kNone,
     true},
    {"FileEscAtAChunk",
     Op::kFile,
     "A.TXT",
     "D:\\BOX.CLF",
     {},
     4,
     Nothing,
     "Protecting C:\\DOCS\\A.TXT. Done.\nUser Aborted...\nD:\\BOX.CLF Deleted.\n",
     kAborted,
     1,
     Left::kNone,
     true},
    {"FileEscAtTheDeletion",
     Op::kFile,
     "A.TXT",
     "D:\\BOX.CLF",
     {},
     5,
     Nothing,
     "Protecting C:\\DOCS\\A.TXT. Done.\nDone Protecting D:\\BOX.CLF.\n\nUser Abort\n",
     kAborted,
     1,
     Left::kNew,
     true},
    {"DirEscBeforeTheFirstByte",
     Op::kDir,
     nullptr,
     "D:\\BOX.CLF",
     {},
     1,
     Nothing,
     "User Aborted...\nDeleting D:\\BOX.CLF.\n",
     kAborted,
     0,
     Left::kNone,
     true},
    {"DirEscAtAChunk",
     Op::kDir,
     nullptr,
     "D:\\BOX.CLF",
     {},
     3,
     Nothing,
     "Protecting C:\\DOCS\\*.* :\nProtecting C:\\DOCS\\A.TXT. Done.\n"
     "Error protecting C:\\DOCS\\*.* .\nUser Aborted...\nDeleting D:\\BOX.CLF.\n",
     kAborted,
     0,
     Left::kNone,
     true},
    {"DirEscBeforeTheCommit",
     Op::kDir,
     nullptr,
     "D:\\BOX.CLF",
     {},
     7,
     Nothing,
     kDirWritten + "User Aborted...\nDeleting D:\\BOX.CLF.\n",
     kAborted,
     0,
     Left::kNone,
     true},
    {"DirEscAtAFileDeletion",
     Op::kDir,
     nullptr,
     "D:\\BOX.CLF",
     {},
     9,
     Nothing,
     kDirWritten + "\nUser Abort\nDone Protecting D:\\BOX.CLF.\n",
     kAborted,
     1,
     Left::kNew,
     true},
    {"DirEscBetweenDirectories",
     Op::kDir,
     nullptr,
     "D:\\BOX.CLF",
     {},
     10,
     Nothing,
     kDirWritten + "C:\\DOCS\\A.TXT...Deleted\nUser Abort.\nDone Protecting D:\\BOX.CLF.\n",
     kAborted,
     1,
     Left::kNew,
     false},
};

// Inherits the small tree from Protect_Messages, so a row's setup only adds what is special to it.
class Protect_Failures : public Protect_Messages,
                         public ::testing::WithParamInterface<Failure_Case> {};

TEST_P(Protect_Failures, SaysWhatHappenedAndKeepsWhatItShould) {
  const Failure_Case& k = GetParam();
  // Runs before the operation, whose scan then picks up the files made here.
  k.setup(c, d);
  Set_Container(k.container);
  question.answers = k.answers;
  poll.stop_at = k.stop_at;
  int result = -1;
  Op_Outcome outcome = k.op == Op::kFile ? Protect_File("C:\\DOCS", k.file, {}, &result)
                                         : Protect_Dir("C:\\DOCS", {}, &result);
  EXPECT_EQ(sink.text, k.text);
  EXPECT_EQ(outcome, k.outcome);
  EXPECT_EQ(result, k.result);
  // Holds for every row: once the window was opened it is closed exactly once, whatever went
  // wrong.
  EXPECT_EQ(sink.ends, 1);
  std::string box = d.Read("box.clf");
  switch (k.left) {
    case Left::kNone:
      EXPECT_FALSE(d.Exists("box.clf"));
      break;
    case Left::kOld:
      EXPECT_EQ(box, "old");
      break;
    case Left::kNew:
      // Existence is not enough: the container is opened with the password and every entry is
      // decoded.
      EXPECT_TRUE(Read(d / "box.clf").opened);
      break;
  }
  EXPECT_EQ(c.Exists("docs/a.txt"), k.a_kept);
  if (k.a_kept) {
    EXPECT_EQ(c.Read("docs/a.txt"), "abc");
  }
  // Catches temporaries under any name. "adir" is the directory one row makes to stand in the
  // container's way.
  for (const std::string& name : d.Names())
    EXPECT_TRUE(name == "box.clf" || name == "adir") << name << " left in the target directory";
}

INSTANTIATE_TEST_SUITE_P(Table, Protect_Failures, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Failure_Case>& p) {
                           // The row's name becomes part of the test name, so it must be unique
                           // and hold only letters, digits and underscores.
                           return std::string(p.param.name);
                         });

// Every path on C: lies below C:\, so no container on that drive can be outside the tree being
// protected.
TEST_F(Protect_Messages, DriveRootIntoAContainerOnTheSameDriveIsRefused) {
  Set_Container("C:\\BOX.CLF");
  int result = -1;
  EXPECT_EQ(Protect_Dir("C:\\", {}, &result), Op_Outcome::kFailed);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(sink.text, kNotInTree);
  EXPECT_FALSE(c.Exists("box.clf"));
  EXPECT_EQ(c.Read("docs/a.txt"), "abc");
}

TEST_F(Protect_Messages, NoWindowNoWork) {
  // Begin fails but still records its title, which is why two titles are counted. A window that
  // never opened must not be closed, so End is not called.
  sink.refuse = true;
  int result = -1;
  EXPECT_EQ(Protect_File("C:\\DOCS", "A.TXT", {}, &result), Op_Outcome::kFailed);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Protect_Dir("C:\\DOCS", {}, &result), Op_Outcome::kFailed);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(sink.text, "");
  EXPECT_EQ(sink.titles.size(), 2u);
  EXPECT_EQ(sink.ends, 0);
  EXPECT_FALSE(d.Exists("box.clf"));
  EXPECT_EQ(c.Read("docs/a.txt"), "abc");
}

// A full disk while the container is written: the writes fail once the
// container passes the file-size limit (the disk of this test).
class File_Size_Limit {
 public:
  // Lowers the limit for the whole process, so the object should live only around the operations
  // under test.
  explicit File_Size_Limit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Comes before the new limit: by default SIGXFSZ ends the process, while with the signal
    // ignored the write just fails with an error.
    old_ = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes. The hard one is kept, so the destructor can raise the soft
    // limit again without special rights.
    struct rlimit small = {bytes, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~File_Size_Limit() {
    // The limit is lifted before the signal gets its old handling back, so no write in between can
    // end the process.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_);
  }

 private:
  struct rlimit saved_ = {};
  sighandler_t old_ = nullptr;
};

TEST_F(Protect_Messages, WriteErrorKeepsTheSourceAndLeavesNoContainer) {
  c.File("docs/big.bin", std::string(3 << 20, 'x'));
  Op_Outcome file, dir;
  std::string file_text;
  {
    File_Size_Limit limit(256 << 10);
    file = Protect_File("C:\\DOCS", "BIG.BIN");
    file_text = sink.text;
    sink.text.clear();
    dir = Protect_Dir("C:\\DOCS");
  }
  EXPECT_EQ(file, Op_Outcome::kFailed);
  EXPECT_EQ(file_text,
            "Protecting C:\\DOCS\\BIG.BIN. Error writing D:\\BOX.CLF: a read or write error.\n"
            "Deleting D:\\BOX.CLF.\n");
  EXPECT_EQ(dir, Op_Outcome::kFailed);
  EXPECT_NE(sink.text.find("Protecting C:\\DOCS\\BIG.BIN. Error writing D:\\BOX.CLF: a read or "
                           "write error.\n"),
            std::string::npos)
      << sink.text;
  EXPECT_NE(sink.text.find("Error protecting directory.\nDeleting D:\\BOX.CLF.\n"),
            std::string::npos)
      << sink.text;
  EXPECT_TRUE(d.Names().empty());
  EXPECT_EQ(c.Read("docs/big.bin").size(), 3u << 20);
  EXPECT_EQ(c.Read("docs/a.txt"), "abc");
}

}  // namespace
