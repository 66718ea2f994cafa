// A found entry keeps its host identity: acting on it later through a name
// that has come to mean another file is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_stream.h"
#include "temp_drive.h"

namespace {

// Each test starts with one file on D:, whose long name gives it the alias LONGFI~1.TXT.
class DosIdentity : public ::testing::Test {
 protected:
  void SetUp() override {
    d.File("longfilename1.txt", "chosen");
    std::string msg;
    ASSERT_EQ(Dos_InitFrom(("D=" + d.path()).c_str(), "", d.path(), &msg), 0) << msg;
  }
  // The identity of D:\LONGFI~1.TXT as a file list finds it.
  Dos_FileId Choose() {
    Dos_FindRec rec;
    Dos_FileId id;
    EXPECT_EQ(Dos_FindFirst("D:\\LONGFI~1.TXT", 0, &rec), 0);
    EXPECT_EQ(Dos_FindId(&rec, &id), 0);
    // The search is given up before its end, so it is closed here, after the identity has been
    // taken from the record.
    Dos_FindClose(&rec);
    EXPECT_EQ(id.host_name, "longfilename1.txt");
    return id;
  }
  TempDir d;
};

// Opens by alias and identity together and writes if that works. Returns the DOS error of the
// open, or 0. With "wb" a refusal has to come before the file is emptied, which callers check by
// its contents.
int Overwrite(const Dos_FileId& id, const char* mode) {
  int err = 0;
  FILE* f = Dos_FOpen("D:\\LONGFI~1.TXT", mode, id, &err);
  if (f) {
    std::fputs("written", f);
    std::fclose(f);
  }
  return err;
}

// Brings calls with different arguments to one form, identity in and DOS error out, so that the
// refusal tests can run them all in a loop.
const struct Act {
  const char* what;
  std::function<int(const Dos_FileId&)> run;
} kActs[] = {
    {"delete", [](const Dos_FileId& id) { return Dos_Delete("D:\\LONGFI~1.TXT", id); }},
    {"rename",
     [](const Dos_FileId& id) { return Dos_Rename("D:\\LONGFI~1.TXT", id, "D:\\K.TXT"); }},
    {"overwrite", [](const Dos_FileId& id) { return Overwrite(id, "wb"); }},
    {"open to change", [](const Dos_FileId& id) { return Overwrite(id, "r+b"); }},
    {"check", [](const Dos_FileId& id) { return Dos_CheckFileId("D:\\LONGFI~1.TXT", id); }},
};

TEST_F(DosIdentity, AliasThatNowNamesAnotherFileIsRefused) {
  for (const Act& act : kActs) {
    d.File("longfilename1.txt", "chosen");
    // Left from the round before, this file would hold the alias ~1, and Choose() would find it
    // instead of the chosen one.
    unlink((d / "longfilename0.txt").c_str());
    unlink((d / "k.txt").c_str());
    Dos_FileId id = Choose();
    // a new name sorting first takes the alias over
    d.File("longfilename0.txt", "new");
    // longfilename0 sorts before longfilename1, so ~1 now means the new file while the identity
    // still means the old one.
    EXPECT_EQ(act.run(id), kDosFileNotFound) << act.what;
    EXPECT_EQ(d.Read("longfilename0.txt"), "new") << act.what;
    EXPECT_EQ(d.Read("longfilename1.txt"), "chosen") << act.what;
    EXPECT_FALSE(d.Exists("k.txt")) << act.what;
  }
}

TEST_F(DosIdentity, FileReplacedUnderTheSameNameIsRefused) {
  for (const Act& act : kActs) {
    // Puts the text back for each round. The rename below replaces the `old` of the round before.
    d.File("longfilename1.txt", "chosen");
    Dos_FileId id = Choose();
    // moved aside, so that its inode number cannot be handed out again
    ASSERT_EQ(rename((d / "longfilename1.txt").c_str(), (d / "old").c_str()), 0);
    d.File("longfilename1.txt", "replacement");
    // Alias and host name are both unchanged here, so only the file's own identity can reveal the
    // swap.
    EXPECT_EQ(act.run(id), kDosFileNotFound) << act.what;
    EXPECT_EQ(d.Read("longfilename1.txt"), "replacement") << act.what;
    EXPECT_EQ(d.Read("old"), "chosen") << act.what;
  }
}

TEST_F(DosIdentity, UnchangedIdentityActs) {
  Dos_FileId id = Choose();
  EXPECT_EQ(Dos_CheckFileId("D:\\LONGFI~1.TXT", id), 0);
  // Overwriting empties and refills the same host file, so the identity remains valid for the
  // comparison and the delete that follow.
  EXPECT_EQ(Overwrite(id, "wb"), 0);
  EXPECT_EQ(d.Read("longfilename1.txt"), "written");
  Dos_FileId by_path;
  ASSERT_EQ(Dos_GetFileId("D:\\LONGFI~1.TXT", &by_path), 0);
  EXPECT_EQ(by_path.ino, id.ino);
  EXPECT_EQ(Dos_Delete("D:\\LONGFI~1.TXT", id), 0);
  EXPECT_FALSE(d.Exists("longfilename1.txt"));
}

// The counterpart to the refusals: after the new file has taken ~1, the chosen one answers to ~2,
// and its old identity fits there.
TEST_F(DosIdentity, TheChosenFileCanStillBeReachedByItsNewAlias) {
  Dos_FileId id = Choose();
  d.File("longfilename0.txt", "new");
  // the plain calls keep to aliases as they are now
  EXPECT_EQ(Dos_CheckFileId("D:\\LONGFI~2.TXT", id), 0);
  EXPECT_EQ(Dos_Delete("D:\\LONGFI~2.TXT", id), 0);
  EXPECT_EQ(d.Read("longfilename0.txt"), "new");
  EXPECT_FALSE(d.Exists("longfilename1.txt"));
}

TEST_F(DosIdentity, FindIdNeedsAFoundEntry) {
  Dos_FindRec rec{};
  Dos_FileId id;
  // The zeroed record has not been through a search, so there is no entry to identify.
  EXPECT_EQ(Dos_FindId(&rec, &id), kDosNoMoreFiles);
  ASSERT_EQ(Dos_FindFirst("D:\\*.*", 0, &rec), 0);
  EXPECT_EQ(Dos_FindNext(&rec), kDosNoMoreFiles);
  // The single file was passed by the FindNext above. An identity has to be taken while the search
  // still stands on its entry.
  EXPECT_EQ(Dos_FindId(&rec, &id), kDosNoMoreFiles);
}

}  // namespace
