// Entries made and found by host name in a DOS directory: long names come
// back as they were, nothing is followed, replaced or twinned by accident.
#include "platform/dos/dos_host_leaf.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_faults.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_file_time.h"
#include "platform/dos/dos_stream.h"
#include "platform/dos/dos_temp_file.h"
#include "temp_drive.h"

namespace {

// Too long for a DOS name and with spaces in it, so DOS sees it by an alias, QUARTE~1.ODS when no
// other name competes.
const char* const kLong = "Quarterly Report 2026.ods";

class DosHostLeaf : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string msg;
    ASSERT_EQ(Dos_InitFrom(("D=" + d.path()).c_str(), "", d.path(), &msg), 0) << msg;
  }
  // The injected faults and the temporary file switch are global and would carry over into the
  // next test.
  void TearDown() override {
    Dos_ClearFaults();
    g_dos_temp_named = false;
  }
  // Writes `text` through a temporary for `leaf` of D:\ and commits it.
  int Put(const char* leaf, const std::string& text, const Dos_FileId* replace = nullptr) {
    Dos_TempFile tmp;
    // An early return drops `tmp` without a commit, which must leave nothing under the name.
    if (int err = tmp.Create("D:\\", leaf)) return err;
    if (int err = tmp.Write(text.data(), text.size())) return err;
    // With null the commit may only make a new entry; with an identity it may replace that one
    // file.
    return tmp.Commit(replace);
  }
  TempDir d;
};

// The rules are those of the host: a name of 1 to 255 bytes without a slash that is neither "."
// nor "..". Three dots are an ordinary name, and so is one with a backslash, which separates
// nothing on the host.
TEST(DosHostLeafName, StaysInItsDirectory) {
  const struct {
    std::string leaf;
    bool valid;
  } cases[] = {
      {kLong, true},
      {"a", true},
      {".hidden", true},
      {"...", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"/", false},
      {std::string(255, 'x'), true},
      {std::string(256, 'x'), false},
      {"back\\slash", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Dos_HostLeafValid(c.leaf.c_str()), c.valid) << c.leaf;
  EXPECT_FALSE(Dos_HostLeafValid(nullptr));
}

TEST_F(DosHostLeaf, FindsWhatMakingTheLeafWouldMeet) {
  d.File(kLong, "report");
  d.Dir("Sub Directory");
  d.File("notes.TXT", "notes");
  ASSERT_EQ(symlink("/etc", (d / "link").c_str()), 0);
  ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
  // Without write permission the file must be reported as read-only, which is checked after the
  // table.
  chmod((d / kLong).c_str(), 0444);
  // An exact match comes before a twin in case. For an entry DOS does not show, the DOS name stays
  // empty, and the host name is given only if the spelling is exact: "link" has one, "LINK" has
  // none.
  const struct {
    const char* leaf;
    Dos_LeafKind kind;
    const char* host_name;  // of the entry found
    const char* dos_name;
  } cases[] = {
      {kLong, Dos_LeafKind::kFile, kLong, "QUARTE~1.ODS"},
      {"Sub Directory", Dos_LeafKind::kDir, "Sub Directory", "SUBDIR~1"},
      {"NOTES.txt", Dos_LeafKind::kFile, "notes.TXT", "NOTES.TXT"},  // a twin in case
      {"link", Dos_LeafKind::kOther, "link", ""},
      {"LINK", Dos_LeafKind::kOther, "", ""},
      {"fifo", Dos_LeafKind::kOther, "fifo", ""},
      {"missing.txt", Dos_LeafKind::kNone, "", ""},
  };
  for (const auto& c : cases) {
    // A fresh entry for each row, so values of an earlier row cannot satisfy a check.
    Dos_LeafEntry e;
    ASSERT_EQ(Dos_FindHostLeaf("D:\\", c.leaf, &e), 0) << c.leaf;
    EXPECT_EQ(e.kind, c.kind) << c.leaf;
    EXPECT_EQ(e.id.host_name, c.host_name) << c.leaf;
    EXPECT_EQ(e.dos_name, c.dos_name) << c.leaf;
  }
  Dos_LeafEntry e;
  ASSERT_EQ(Dos_FindHostLeaf("D:\\", kLong, &e), 0);
  EXPECT_TRUE(e.attrib & kDosAttrReadOnly);
  Dos_FileId id;
  ASSERT_EQ(Dos_GetFileId("D:\\QUARTE~1.ODS", &id), 0);
  // The long name and its alias must lead to the same host file, which the inode number shows.
  EXPECT_EQ(e.id.ino, id.ino);
  EXPECT_EQ(Dos_FindHostLeaf("D:\\NODIR", "a", &e), kDosPathNotFound);
  EXPECT_EQ(Dos_FindHostLeaf("D:\\", "a/b", &e), kDosFileNotFound);
}

TEST_F(DosHostLeaf, MakesAndEntersDirectoriesByHostName) {
  ASSERT_EQ(Dos_MkDirLeafDurable("D:\\", "Sub Directory"), 0);
  ASSERT_EQ(Dos_ChDirLeaf("D:\\", "Sub Directory"), 0);
  std::string cwd;
  // Drives count from 0, so 3 is D:. The answer uses the alias: the space is dropped, and the
  // first six letters SUBDIR are followed by ~1.
  ASSERT_EQ(Dos_GetCwd(3, &cwd), 0);
  EXPECT_EQ(cwd, "D:\\SUBDIR~1");
  // Relative to the current directory, one more level down.
  ASSERT_EQ(Dos_MkDirLeafDurable(".", "Ünïcode ∂ir"), 0);
  // "." now stands for D:\SUBDIR~1, so the new directory lies inside "Sub Directory" on the host.
  ASSERT_EQ(Dos_ChDirLeaf(".", "Ünïcode ∂ir"), 0);
  EXPECT_TRUE(d.Exists("Sub Directory/Ünïcode ∂ir"));

  d.File("file", "");
  d.Dir("docs");
  ASSERT_EQ(symlink("/etc", (d / "link").c_str()), 0);
  // A mkdir_error of -1 means that making it is not tried: "missing" would succeed and then exist
  // for the change of directory that follows.
  const struct {
    const char* leaf;
    int mkdir_error;
    int chdir_error;
  } cases[] = {
      {"file", kDosAccessDenied, kDosPathNotFound},
      {"link", kDosAccessDenied, kDosPathNotFound},  // never followed
      {"..", kDosAccessDenied, kDosPathNotFound},
      {"a/b", kDosAccessDenied, kDosPathNotFound},
      {"missing", -1, kDosPathNotFound},
  };
  for (const auto& c : cases) {
    if (c.mkdir_error >= 0) {
      EXPECT_EQ(Dos_MkDirLeafDurable("D:\\", c.leaf), c.mkdir_error) << c.leaf;
    }
    EXPECT_EQ(Dos_ChDirLeaf("D:\\", c.leaf), c.chdir_error) << c.leaf;
  }
  // A twin in case is another host name: whether to make it is the caller's choice.
  EXPECT_EQ(Dos_MkDirLeafDurable("D:\\", "DOCS"), 0);
  // The host keeps docs and DOCS as two directories, and the refused names have added nothing to
  // the list.
  EXPECT_EQ(d.Names(), (std::vector<std::string>{"DOCS", "Sub Directory", "docs", "file", "link"}));
}

TEST_F(DosHostLeaf, ListsWhatIsThereOnceWithWhatDosDoesNotShow) {
  d.File(kLong, "report");
  d.Dir("docs");
  ASSERT_EQ(symlink("/etc", (d / "link").c_str()), 0);
  std::vector<Dos_LeafEntry> entries;
  ASSERT_EQ(Dos_ListHostLeaves("D:\\", &entries), 0);
  std::vector<std::string> seen;
  for (const Dos_LeafEntry& e : entries) {
    // Joins host name, DOS name and kind into one string, such as "docs=DOCS:2". The numbers are 1
    // for a file, 2 for a directory and 3 for anything else.
    seen.push_back(e.id.host_name + "=" + e.dos_name + ":" + std::to_string(int(e.kind)));
    // An inode number is filled in for files and directories; for other entries it stays 0, so
    // they carry no identity to act on.
    EXPECT_EQ(e.id.ino != 0, e.kind != Dos_LeafKind::kOther) << e.id.host_name;
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{std::string(kLong) + "=QUARTE~1.ODS:1", "docs=DOCS:2",
                                            "link=:3"}));
  EXPECT_EQ(Dos_ListHostLeaves("D:\\NODIR", &entries), kDosPathNotFound);
}

TEST(DosHostLeafName, KeysAndNewNamesAsDosMakesThem) {
  EXPECT_EQ(Dos_HostNameKey("Read Me.txt"), "READ ME.TXT");
  // Two spellings that differ only in case share a key, accented letters included. An empty key
  // means no DOS form, so it says nothing about two names being alike.
  EXPECT_EQ(Dos_HostNameKey("café.txt"), Dos_HostNameKey("CAFÉ.TXT"));
  EXPECT_EQ(Dos_HostNameKey("отчёт.txt"), "");  // no DOS form
  std::string message;
  // This test has no fixture, so it does the setup itself; the case of new names is settled there.
  ASSERT_EQ(Dos_InitFrom("C=/tmp", "", "/tmp", &message), 0) << message;
  EXPECT_EQ(Dos_NewHostName("README.TXT"), "readme.txt");
  EXPECT_EQ(Dos_NewHostName("CAF\x90.TXT"), "café.txt");
}

TEST_F(DosHostLeaf, DirectoryIsTakenBackWhenItsParentCannotBeSynced) {
  // Makes the first fsync fail with EIO. By then the directory has been made, so reporting the
  // error also means removing it again.
  Dos_InjectFault(Dos_Call::kFsync, 1, EIO);
  EXPECT_EQ(Dos_MkDirLeafDurable("D:\\", "New Directory"), kDosWriteFault);
  // Confirms that the failure came from the injected fault and not from an earlier step.
  EXPECT_TRUE(Dos_FaultFired());
  EXPECT_TRUE(d.Names().empty());
}

TEST_F(DosHostLeaf, TemporaryArrivesUnderItsHostName) {
  // Runs both kinds of temporary: one that has no name in the directory until the commit, and one
  // that shows there as an extra entry.
  for (bool named : {false, true}) {
    g_dos_temp_named = named;
    // Clears the result of the round before, since a commit without an identity refuses an
    // existing name. In the first round there is nothing to remove.
    unlink((d / kLong).c_str());
    Dos_TempFile tmp;
    ASSERT_EQ(tmp.Create("D:\\", kLong), 0);
    ASSERT_EQ(tmp.Write("report", 6), 0);
    // 31 March 2026, 23:59:58, close to the upper end of the time fields: 46 years after 1980 give
    // 23552 + 96 + 31 = 23679, and the time is 47104 + 1888 + 29 = 49021.
    const uint16_t date = (2026 - 1980) << 9 | 3 << 5 | 31, time = 23 << 11 | 59 << 5 | 29;
    // Time and attributes are set before the commit and must be on the file once it has its final
    // name.
    tmp.SetTime(date, time);
    tmp.SetAttr(kDosAttrHidden | kDosAttrArchive);
    EXPECT_EQ(d.Names().size(), named ? 1u : 0u);  // nothing under the name yet
    ASSERT_EQ(tmp.Commit(), 0) << named;
    EXPECT_EQ(d.Names(), std::vector<std::string>{kLong});
    EXPECT_EQ(d.Read(kLong), "report");
    uint8_t attrib = 0;
    ASSERT_EQ(Dos_GetAttr("D:\\QUARTE~1.ODS", &attrib), 0);
    // The mask leaves the archive bit out of the comparison and checks that hidden is set and
    // read-only is not.
    EXPECT_EQ(attrib & (kDosAttrHidden | kDosAttrReadOnly), kDosAttrHidden);
    FILE* f = Dos_FOpen("D:\\QUARTE~1.ODS", "rb");
    ASSERT_NE(f, nullptr);
    uint16_t got_date = 0, got_time = 0;
    EXPECT_EQ(Dos_GetFileTime(f, &got_date, &got_time), 0);
    std::fclose(f);
    EXPECT_EQ(got_date, date);
    EXPECT_EQ(got_time, time);
  }
}

TEST_F(DosHostLeaf, TemporaryReplacesOnlyTheFileNamed) {
  // The third row replaces a twin whose spelling differs, after which only the new spelling is
  // left. In the last row the name is right but the identity is stale, so the commit fails and the
  // swapped file stays.
  const struct {
    const char* what;
    const char* existing;  // host name of the file there
    bool name_it;          // its identity passed as the one to replace
    bool swap_first;       // another file put under its name before the commit
    int error;
    std::vector<std::string> names;
    const char* old_text;  // under `existing` afterwards (null: gone)
  } cases[] = {
      {"same name", kLong, true, false, 0, {kLong}, nullptr},
      {"same name, not named", kLong, false, false, kDosFileExists, {kLong}, "old"},
      {"a twin in case", "quarterly report 2026.ODS", true, false, 0, {kLong}, nullptr},
      {"another file by then", kLong, true, true, kDosFileNotFound, {kLong}, "swapped"},
  };
  for (const auto& c : cases) {
    for (const std::string& n : d.Names()) unlink((d / n).c_str());
    d.File(c.existing, "old");
    Dos_FileId id;
    Dos_LeafEntry found;
    // Looking up kLong also finds the twin in case, so the identity belongs to whatever file is
    // there now.
    ASSERT_EQ(Dos_FindHostLeaf("D:\\", kLong, &found), 0);
    id = found.id;
    ASSERT_EQ(id.host_name, c.existing) << c.what;
    Dos_TempFile tmp;
    ASSERT_EQ(tmp.Create("D:\\", kLong), 0);
    ASSERT_EQ(tmp.Write("new", 3), 0);
    // The second file is made while the first still exists, so they cannot share an inode number,
    // and the rename then puts it in the first one's place.
    if (c.swap_first) {
      d.File("swap", "swapped");
      rename((d / "swap").c_str(), (d / c.existing).c_str());
    }
    EXPECT_EQ(tmp.Commit(c.name_it ? &id : nullptr), c.error) << c.what;
    EXPECT_EQ(d.Names(), c.names) << c.what;
    // Without an old text the commit must have worked, so the new text is expected under kLong.
    EXPECT_EQ(d.Read(c.old_text ? c.existing : kLong), c.old_text ? c.old_text : "new") << c.what;
  }
}

TEST_F(DosHostLeaf, TemporaryRefusesBadLeavesAndDirectories) {
  // One object serves all the attempts: a refused Create leaves it ready for the next.
  Dos_TempFile tmp;
  EXPECT_EQ(tmp.Create("D:\\", "../escape"), kDosAccessDenied);
  EXPECT_EQ(tmp.Create("D:\\", ".."), kDosAccessDenied);
  EXPECT_EQ(tmp.Create("D:\\NODIR", "a"), kDosPathNotFound);
  d.File("A.TXT", "");
  EXPECT_EQ(tmp.Create("D:\\A.TXT", "a"), kDosPathNotFound);
  // A link that appears under the name is never replaced.
  ASSERT_EQ(tmp.Create("D:\\", "target"), 0);
  // The link appears after Create has succeeded, so only the commit can notice it.
  ASSERT_EQ(symlink("A.TXT", (d / "target").c_str()), 0);
  EXPECT_EQ(tmp.Commit(), kDosFileExists);
  struct stat st;
  // lstat looks at the link itself, where stat would follow it to A.TXT.
  ASSERT_EQ(lstat((d / "target").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // The failed commit leaves no temporary in the directory.
  EXPECT_EQ(d.Names(), (std::vector<std::string>{"A.TXT", "target"}));
}

TEST_F(DosHostLeaf, FaultsLeaveNothingUnderTheName) {
  // Tries each step of writing a file with the first, second and third call of its kind failing,
  // 12 combinations in all.
  for (Dos_Call kind : {Dos_Call::kOpen, Dos_Call::kWrite, Dos_Call::kFsync, Dos_Call::kRename}) {
    for (long nth = 1; nth <= 3; ++nth) {
      for (const std::string& n : d.Names()) unlink((d / n).c_str());
      Dos_InjectFault(kind, nth, ENOSPC);
      int err = Put(kLong, "complete");
      // Has to be read before the faults are cleared on the next line.
      bool fired = Dos_FaultFired();
      Dos_ClearFaults();
      // Saving may need fewer calls of this kind than `nth`. The fault then never happened and
      // there is no failure to check.
      if (!fired) continue;
      EXPECT_NE(err, 0) << static_cast<int>(kind) << " " << nth;
      EXPECT_TRUE(d.Names().empty()) << static_cast<int>(kind) << " " << nth;
    }
  }
}

}  // namespace
