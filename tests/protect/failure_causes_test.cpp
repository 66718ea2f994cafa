// A failed write names the file and says why, the same way in every
// operation that writes: protect (the container), unprotect (the restored
// file) and copy (the target). One row per operation, one column per cause.
#include <cerrno>
#include <cstring>
#include <string>

#include "container/container_buffers.h"
#include "files/file_ops.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_faults.h"
#include "tests/protect/protect_fixture.h"
#include "tree/dir_tree.h"
#include "tree/file_list.h"
#include "tree/tree_paths.h"

namespace {

struct Test_Password final : Password_Source {
  bool Get_Password(char* buffer, const char*) override {
    std::strcpy(buffer, kTestPassword);
    return true;
  }
};

enum class Op { kProtectFile, kProtectDir, kUnprotect, kCopy };

struct Op_Case {
  const char* name;
  Op op;
  Dos_Call call;  // the nth call of this kind fails
  long nth;
  const char* start;  // the line up to the cause
};

// Protect File's writes: the password block, the entry, the content, the
// end of the container.
const Op_Case kOps[] = {
    {"ProtectFileBlock", Op::kProtectFile, Dos_Call::kWrite, 1, "Error writing to D:\\BOX.CLF: "},
    {"ProtectFileContent", Op::kProtectFile, Dos_Call::kWrite, 4,
     "Protecting C:\\DOCS\\QUARTE~1.TXT. Error writing D:\\BOX.CLF: "},
    {"ProtectFileEnd", Op::kProtectFile, Dos_Call::kWrite, 5, "Error writing to D:\\BOX.CLF: "},
    {"ProtectDirBlock", Op::kProtectDir, Dos_Call::kWrite, 1,
     "Error openning D:\\BOX.CLF for writing: "},
    {"Unprotect", Op::kUnprotect, Dos_Call::kWrite, 1, "Error writing D:\\OUT\\QUARTE~1.TXT: "},
    {"Copy", Op::kCopy, Dos_Call::kWrite, 1, "Error writing D:\\QUARTE~1.TXT: "},
};

struct Cause {
  int err;
  const char* text;
};

const Cause kCauses[] = {
    {ENOSPC, "the disk is full"},
    {EDQUOT, "the disk is full"},
    {EIO, "a read or write error"},
    {EACCES, "access denied"},
    {EPERM, "access denied"},
    {EROFS, "the disk is write-protected"},
    {ENAMETOOLONG, "the path is longer than 260 characters"},
};

class Failure_Causes : public Protect_Test {
 protected:
  void SetUp() override {
    Protect_Test::SetUp();
    c.Dir("docs");
    c.File("docs/Quarterly Report.txt", "figures");
    c.File("docs/Quarterly Report (draft).txt", "rough figures");
    io.password = &password;
  }
  // Runs the operation with the fault armed; the report it gave.
  std::string Run(const Op_Case& k, int err) {
    d.Dir("out");
    // Unprotect leaves no password behind; the menus ask for one each time.
    std::strcpy(CFS_Pass_Buffer, kTestPassword);
    if (k.op == Op::kUnprotect) {
      Protect_Options keep;
      keep.keep = true;
      EXPECT_EQ(Protect_File("C:\\DOCS", "QUARTE~1.TXT", keep), Op_Outcome::kDone) << sink.text;
      Scan();
      EXPECT_EQ(DT_GoTo("D:\\OUT"), 0);
      std::strcpy(CFS_Pass_Buffer, kTestPassword);
    }
    sink.text.clear();
    Dos_InjectFault(k.call, k.nth, err);
    switch (k.op) {
      case Op::kProtectFile:
        Protect_File("C:\\DOCS", "QUARTE~1.TXT");
        break;
      case Op::kProtectDir:
        Protect_Dir("C:\\DOCS");
        break;
      case Op::kUnprotect:
        CFS_Unprotect(io);
        break;
      case Op::kCopy: {
        Scan();
        Sel_List* from = Sel_New(DT_FindPath("C:\\DOCS"));
        from->files = new FT_Entry*[1];
        from->files[0] = new FT_Entry{};
        std::strcpy(from->files[0]->name, "QUARTE~1.TXT");
        from->count = 1;
        Sel_List* to = Sel_New(DT_FindPath("D:\\"));
        CFS_Copy_Chosen(from, to, io);
        CFS_FreeSel(from);
        CFS_FreeSel(to);
        break;
      }
    }
    EXPECT_TRUE(Dos_FaultFired()) << k.name;
    Dos_ClearFaults();
    return sink.text;
  }
  Test_Password password;
};

TEST_F(Failure_Causes, EveryWriterNamesTheFileAndTheCause) {
  for (const Op_Case& k : kOps) {
    for (const Cause& cause : kCauses) {
      std::string line = std::string(k.start) + cause.text + ".\n";
      std::string text = Run(k, cause.err);
      EXPECT_NE(text.find(line), std::string::npos) << k.name << ": " << line << "---\n" << text;
      // What the user owns is all there still.
      EXPECT_EQ(c.Read("docs/Quarterly Report.txt"), "figures") << k.name;
      EXPECT_EQ(c.Read("docs/Quarterly Report (draft).txt"), "rough figures") << k.name;
      std::remove((d / "box.clf").c_str());
      std::remove((d / "quarterly report.txt").c_str());
    }
  }
}

// A directory so deep that no file name fits into a path below it: the
// listing that cannot be made is named with why, and nothing is lost.
TEST_F(Failure_Causes, DirectoryWithNoRoomForANameIsNamed) {
  std::string rel, dos = "C:";
  for (int i = 1; i <= 28; ++i) {
    std::string name = "direct" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    rel += (rel.empty() ? "" : "/") + name;
    c.Dir(rel);
    if (i <= 20) c.File(rel + "/notes.txt", "level " + std::to_string(i));
    dos += "\\DIRECT" + std::string(i < 10 ? "0" : "") + std::to_string(i);
  }
  c.Dir(rel + "/abc");  // C:\DIRECT01\...\DIRECT28\ABC: 258 characters
  c.File(rel + "/abc/deep.txt", "deepest");
  std::string pattern = dos + "\\ABC\\*.*";
  ASSERT_EQ(pattern.size(), 262u);
  EXPECT_EQ(Protect_Dir("C:\\DIRECT01"), Op_Outcome::kFailed);
  EXPECT_NE(
      sink.text.find("Error reading " + pattern + ": the path is longer than 260 characters.\n"),
      std::string::npos)
      << sink.text;
  EXPECT_NE(sink.text.find("Error protecting directory.\n"), std::string::npos) << sink.text;
  EXPECT_FALSE(d.Exists("box.clf"));
  EXPECT_EQ(c.Read(rel + "/abc/deep.txt"), "deepest");
  EXPECT_EQ(c.Read("direct01/notes.txt"), "level 1");
}

}  // namespace
