// Deletions act only on what was read; new directories are on the device.
#include "platform/dos/dos_durable.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>

#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_faults.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_stream.h"
#include "platform/dos/dos_stream_io.h"
#include "temp_drive.h"

namespace {

// Each test gets a fresh host directory `d` mounted as D:. Changes go in through host calls on
// `d`, behind the layer's back, and the layer is then asked through DOS paths, so its answers are
// checked against what the host really holds.
class DosDurable : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string msg;
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a drive
    // that was not mounted.
    ASSERT_EQ(Dos_InitFrom(("D=" + d.path()).c_str(), "", d.path(), &msg), 0) << msg;
  }
  // Faults are set by free functions and outlive a test that stops at a failed ASSERT. Clearing
  // them here keeps them out of the next test.
  void TearDown() override { Dos_ClearFaults(); }
  // Waits until the clock that stamps files has moved past `stamp`, so a
  // change made now shows in the change time even on a coarse clock.
  void AfterTick(const Dos_FileStamp& stamp) {
    // Up to 1000 tries with a millisecond's sleep between them, so at least about a second in all.
    for (int i = 0; i < 1000; ++i) {
      d.File("tick", "");
      struct stat st;
      ASSERT_EQ(stat((d / "tick").c_str(), &st), 0);
      // The probe is removed each time so that the next try creates a new file with a fresh change
      // time, and so that the directory under test is left as it was.
      unlink((d / "tick").c_str());
      if (st.st_ctim.tv_sec != stamp.ctime_sec || st.st_ctim.tv_nsec != stamp.ctime_nsec) return;
      usleep(1000);
    }
    // FAIL returns from this helper only; the calling test records the failure and runs on.
    FAIL() << "the clock does not move";
  }
  TempDir d;
};

// Sets only the modification time. The kernel moves the change time to the present as it does so,
// and no call can put that one back; the cases below depend on this.
void SetMtime(const std::string& path, const struct timespec& mtime) {
  // The first entry is the access time, left alone by UTIME_OMIT; the second is the modification
  // time.
  struct timespec times[2] = {{0, UTIME_OMIT}, mtime};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Each case stamps the file through its alias, changes something on the host, then deletes by the
// old stamp. Several cases alter more than one property, so `which` also pins the order of the
// checks: identity is reported before size, size before modification time, and that before change
// time.
TEST_F(DosDurable, DeleteRefusesEveryKindOfChange) {
  const std::string kFile = "longfilename1.txt", kText = "stored as read";
  const struct {
    const char* what;
    std::function<void(const TempDir&)> change;
    int error;
    Dos_Change which;
    std::string left;  // what the name holds afterwards
  } cases[] = {
      {"unchanged", [](const TempDir&) {}, 0, Dos_Change::kNone, "<missing>"},
      {"gone", [&](const TempDir& t) { unlink((t / kFile).c_str()); }, kDosFileNotFound,
       Dos_Change::kGone, "<missing>"},
      {"replaced by another file",
       [&](const TempDir& t) {
         // Same 14 characters in length as the original, so the size cannot give the replacement
         // away.
         t.File("other", "stored as READ");
         rename((t / "other").c_str(), (t / kFile).c_str());
       },
       kDosAccessDenied, Dos_Change::kIdentity, "stored as READ"},
      {"a directory now",
       [&](const TempDir& t) {
         unlink((t / kFile).c_str());
         t.Dir(kFile);
       },
       kDosAccessDenied, Dos_Change::kIdentity, "<directory>"},
      {"its alias names another file",
       [&](const TempDir& t) { t.File("longfilename0.txt", "stored as read"); }, kDosAccessDenied,
       Dos_Change::kIdentity, "stored as read"},
      {"grown", [&](const TempDir& t) { t.File(kFile, kText + "!"); }, kDosAccessDenied,
       Dos_Change::kSize, kText + "!"},
      {"touched",
       [&](const TempDir& t) {
         // The change time moves here too, yet kMtime is expected because it is compared first.
         SetMtime(t / kFile, {1000000000, 0});
       },
       kDosAccessDenied, Dos_Change::kMtime, kText},
      {"rewritten with the same size and its date put back",
       [&](const TempDir& t) {
         struct stat st;
         stat((t / kFile).c_str(), &st);
         t.File(kFile, "STORED AS READ");
         // Size and modification time now both match the stamp. Only the change time still tells
         // that the contents differ.
         SetMtime(t / kFile, st.st_mtim);
       },
       kDosAccessDenied, Dos_Change::kCtime, "STORED AS READ"},
  };
  for (const auto& c : cases) {
    // The last case may have left files or a directory. unlink fails on a directory and rmdir on a
    // file, so calling both clears either kind, and the failing one does no harm.
    for (const std::string& name : d.Names()) {
      unlink((d / name).c_str());
      rmdir((d / name).c_str());
    }
    d.File(kFile, kText);
    Dos_FileStamp stamp;
    ASSERT_EQ(Dos_GetFileStamp("D:\\LONGFI~1.TXT", &stamp), 0);
    EXPECT_EQ(stamp.id.host_name, kFile);
    EXPECT_EQ(stamp.size, static_cast<int64_t>(kText.size()));
    // Without this wait a change made within the same clock tick would carry the stamped change
    // time, and the rewritten file would pass as unchanged.
    AfterTick(stamp);
    c.change(d);
    // Starts at a value the unchanged case does not expect, so that case also proves that kNone is
    // written on success.
    Dos_Change which = Dos_Change::kGone;
    EXPECT_EQ(Dos_DeleteIfUnchanged("D:\\LONGFI~1.TXT", stamp, &which), c.error) << c.what;
    EXPECT_EQ(which, c.which) << c.what;
    struct stat st;
    bool is_dir = stat((d / kFile).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    EXPECT_EQ(is_dir ? "<directory>" : d.Read(kFile), c.left) << c.what;
    // Only the alias case creates this file. It sorts first and takes over LONGFI~1.TXT, so the
    // name passed to the delete now means a file that was never read; both files must survive.
    if (d.Exists("longfilename0.txt")) {
      EXPECT_EQ(d.Read("longfilename0.txt"), kText) << c.what;
    }
  }
}

TEST_F(DosDurable, StampOfAStreamSeesAChangeWhileItIsRead) {
  for (bool grows : {false, true}) {
    d.File("a.txt", "first contents");
    FILE* f = Dos_FOpen("D:\\A.TXT", "rb");
    ASSERT_NE(f, nullptr);
    Dos_FileStamp stamp;
    ASSERT_EQ(Dos_GetStreamStamp(f, &stamp), 0);
    // A stream's stamp carries no host name. The delete below still succeeds when nothing changed,
    // so an empty name does not count as a different identity.
    EXPECT_TRUE(stamp.id.host_name.empty());
    if (grows) {
      // Appends through a separate host handle after the stamp was taken: 14 bytes become 23. The
      // read below then gets contents the stamp does not describe, and the delete must refuse.
      FILE* w = std::fopen((d / "a.txt").c_str(), "ab");
      std::fputs(" and more", w);
      std::fclose(w);
    }
    char buf[64];
    Dos_FRead(buf, sizeof buf, f);
    EXPECT_EQ(Dos_FClose(f), 0);
    Dos_Change which = Dos_Change::kGone;
    EXPECT_EQ(Dos_DeleteIfUnchanged("D:\\A.TXT", stamp, &which), grows ? kDosAccessDenied : 0);
    EXPECT_EQ(which, grows ? Dos_Change::kSize : Dos_Change::kNone);
    EXPECT_EQ(d.Exists("a.txt"), grows);
  }
}

TEST_F(DosDurable, ReadOnlyOrFailingDeleteKeepsTheFile) {
  d.File("a.txt", "kept");
  Dos_FileStamp stamp;
  ASSERT_EQ(chmod((d / "a.txt").c_str(), 0444), 0);
  // Stamped after the chmod, which itself moves the change time. The refusal below is therefore
  // due to the read-only mode and not to a detected change.
  ASSERT_EQ(Dos_GetFileStamp("D:\\A.TXT", &stamp), 0);
  // On the host, unlink depends on the directory's permissions and not on the file's mode, so this
  // refusal has to come from the layer.
  EXPECT_EQ(Dos_DeleteIfUnchanged("D:\\A.TXT", stamp), kDosAccessDenied);
  ASSERT_EQ(chmod((d / "a.txt").c_str(), 0644), 0);
  for (int err : {EIO, EACCES}) {
    // A new stamp each round, since the chmod above made the first one out of date and the delete
    // would stop before it reached unlink.
    ASSERT_EQ(Dos_GetFileStamp("D:\\A.TXT", &stamp), 0);
    Dos_InjectFault(Dos_Call::kUnlink, 1, err);
    EXPECT_NE(Dos_DeleteIfUnchanged("D:\\A.TXT", stamp), 0);
    // Proves that the delete got as far as unlink and failed there, not at an earlier check.
    EXPECT_TRUE(Dos_FaultFired());
    Dos_ClearFaults();
    EXPECT_EQ(d.Read("a.txt"), "kept");
  }
}

TEST_F(DosDurable, RemovesOnlyTheSameEmptyDirectory) {
  d.Dir("sub");
  Dos_FileId id;
  ASSERT_EQ(Dos_GetFileId("D:\\SUB", &id), 0);
  // The directory is still the one identified, but it is no longer empty; kNotEmpty is told apart
  // from kIdentity.
  d.File("sub/new.txt", "appeared");
  Dos_Change which = Dos_Change::kGone;
  EXPECT_EQ(Dos_RmDirIfSame("D:\\SUB", id, &which), kDosAccessDenied);
  EXPECT_EQ(which, Dos_Change::kNotEmpty);
  EXPECT_EQ(d.Read("sub/new.txt"), "appeared");

  // The old directory is moved aside, not removed, so it keeps its inode and the new "sub" cannot
  // be given the same one.
  ASSERT_EQ(rename((d / "sub").c_str(), (d / "aside").c_str()), 0);
  d.Dir("sub");
  EXPECT_EQ(Dos_RmDirIfSame("D:\\SUB", id, &which), kDosAccessDenied);
  EXPECT_EQ(which, Dos_Change::kIdentity);
  EXPECT_TRUE(d.Exists("sub"));

  // The id must be taken again, as the old one belongs to the directory now called "aside".
  ASSERT_EQ(Dos_GetFileId("D:\\SUB", &id), 0);
  ASSERT_EQ(Dos_ChDir("D:\\SUB"), 0);
  EXPECT_EQ(Dos_RmDirIfSame("D:\\SUB", id, &which), kDosCurrentDirectory);
  ASSERT_EQ(Dos_ChDir("D:\\"), 0);
  EXPECT_EQ(Dos_RmDirIfSame("D:\\SUB", id, &which), 0);
  EXPECT_EQ(which, Dos_Change::kNone);
  EXPECT_FALSE(d.Exists("sub"));
  EXPECT_EQ(Dos_RmDirIfSame("D:\\SUB", id, &which), kDosFileNotFound);
  EXPECT_EQ(which, Dos_Change::kGone);
}

// A successful run first counts the calls of one kind, then each of them is made to fail in turn.
// If success takes three such calls, the fault hits the first, second and third, and after each
// failure no directory may be left behind.
TEST_F(DosDurable, MakeDirectoryIsUndoneWhenItCannotBeMadeDurable) {
  const struct {
    Dos_Call kind;
    int err;
  } faults[] = {{Dos_Call::kMkdir, ENOSPC},
                {Dos_Call::kMkdir, EACCES},
                {Dos_Call::kFsync, EIO},
                {Dos_Call::kOpen, EIO}};
  for (const auto& f : faults) {
    Dos_CountCalls();
    ASSERT_EQ(Dos_MkDirDurable("D:\\NEW"), 0);
    // Read before the faults are cleared, while the count still stands.
    long calls = Dos_Calls(f.kind);
    Dos_ClearFaults();
    ASSERT_EQ(rmdir((d / "new").c_str()), 0);
    for (long n = 1; n <= calls; ++n) {
      Dos_InjectFault(f.kind, n, f.err);
      EXPECT_NE(Dos_MkDirDurable("D:\\NEW"), 0) << static_cast<int>(f.kind) << " " << n;
      Dos_ClearFaults();
      EXPECT_FALSE(d.Exists("new"));
    }
  }
  EXPECT_EQ(Dos_MkDirDurable("D:\\NEW"), 0);
  // Durable creation does not accept a directory that already exists.
  EXPECT_EQ(Dos_MkDirDurable("D:\\NEW"), kDosAccessDenied);
  EXPECT_EQ(Dos_SyncDir("D:\\NEW"), 0);
  EXPECT_EQ(Dos_SyncDir("D:\\NONE"), kDosPathNotFound);
}

// Many deletions in one directory whose aliases renumber as each name goes:
// by the stamp read and the directory held, each one is the file read.
TEST_F(DosDurable, HeldDirectoryDeletesWhatWasReadWhileAliasesRenumber) {
  std::vector<Dos_FileStamp> stamps;
  for (int i = 0; i < 5; ++i) d.File("longfilename" + std::to_string(i) + ".txt", "x");
  for (int i = 1; i <= 5; ++i) {
    Dos_FileStamp stamp;
    ASSERT_EQ(Dos_GetFileStamp(("D:\\LONGFI~" + std::to_string(i) + ".TXT").c_str(), &stamp), 0);
    stamps.push_back(stamp);
  }
  // Aliases count from 1 and the file names from 0, so LONGFI~4.TXT is longfilename3.txt.
  EXPECT_EQ(stamps[3].id.host_name, "longfilename3.txt");
  // Grows from 1 byte to 7 after its stamp was taken, so this one alone must be refused below.
  d.File("longfilename3.txt", "changed");
  Dos_DirRef ref;
  ASSERT_EQ(Dos_GetDirRef("D:\\", &ref), 0);
  Dos_HeldDir held;
  ASSERT_EQ(held.Open(ref), 0);
  // By alias this loop would go wrong: once longfilename0.txt is gone, a new listing gives
  // LONGFI~1.TXT to the next name. The held directory works from the host name in each stamp
  // instead.
  for (int i = 0; i < 5; ++i) {
    Dos_Change which = Dos_Change::kGone;
    EXPECT_EQ(held.DeleteIfUnchanged(stamps[static_cast<size_t>(i)], &which),
              i == 3 ? kDosAccessDenied : 0)
        << i;
    EXPECT_EQ(which, i == 3 ? Dos_Change::kSize : Dos_Change::kNone) << i;
  }
  EXPECT_EQ(d.Names(), std::vector<std::string>{"longfilename3.txt"});
  Dos_Change which = Dos_Change::kNone;
  EXPECT_EQ(held.DeleteIfUnchanged(stamps[0], &which), kDosFileNotFound);
  EXPECT_EQ(which, Dos_Change::kGone);
  // The layer's listing is read again: the alias of what is left is new.
  held.Close();
  Dos_FileId id;
  ASSERT_EQ(Dos_GetFileId("D:\\LONGFI~1.TXT", &id), 0);
  // This file was LONGFI~4.TXT when stamped, which shows that the aliases did renumber.
  EXPECT_EQ(id.host_name, "longfilename3.txt");
}

// The cases run in order and build on each other: each change starts from what the one before
// left, so they cannot be reordered or run alone.
TEST_F(DosDurable, HeldDirectoryIsTheOneFoundOrNone) {
  d.Dir("sub");
  Dos_DirRef ref;
  ASSERT_EQ(Dos_GetDirRef("D:\\SUB", &ref), 0);
  EXPECT_EQ(ref.host, std::vector<std::string>{"sub"});
  const struct {
    const char* what;
    std::function<void(const TempDir&)> change;
    int error;
    Dos_Change which;
  } cases[] = {
      {"as it was", [](const TempDir&) {}, 0, Dos_Change::kNone},
      {"another directory of its name",
       [](const TempDir& t) {
         rename((t / "sub").c_str(), (t / "aside").c_str());
         t.Dir("sub");
       },
       kDosAccessDenied, Dos_Change::kIdentity},
      {"a link to it in its place",
       [](const TempDir& t) {
         rmdir((t / "sub").c_str());
         // The link leads to the very directory `ref` was taken from. It is refused all the same,
         // so opening does not follow a link in the last place.
         symlink("aside", (t / "sub").c_str());
       },
       kDosAccessDenied, Dos_Change::kIdentity},
      {"a file in its place",
       [](const TempDir& t) {
         // Removes the link only; "aside" stays for the last case.
         unlink((t / "sub").c_str());
         t.File("sub", "file");
       },
       kDosAccessDenied, Dos_Change::kIdentity},
      {"gone", [](const TempDir& t) { unlink((t / "sub").c_str()); }, kDosFileNotFound,
       Dos_Change::kGone},
      {"back again", [](const TempDir& t) { rename((t / "aside").c_str(), (t / "sub").c_str()); },
       0, Dos_Change::kNone},
  };
  for (const auto& c : cases) {
    c.change(d);
    Dos_HeldDir held;
    Dos_Change which = Dos_Change::kGone;
    EXPECT_EQ(held.Open(ref, &which), c.error) << c.what;
    EXPECT_EQ(which, c.which) << c.what;
  }
}

TEST_F(DosDurable, HeldDirectoryListsWhatDosDoesNotShowToo) {
  d.File("Quarterly Report.ods", "q");
  d.Dir("sub");
  // Links and FIFOs have no DOS name. They are listed with an empty one, so a caller can tell that
  // the directory holds more than DOS shows.
  ASSERT_EQ(symlink("sub", (d / "to sub").c_str()), 0);
  ASSERT_EQ(mkfifo((d / "pipe").c_str(), 0600), 0);
  Dos_DirRef ref;
  ASSERT_EQ(Dos_GetDirRef("D:\\", &ref), 0);
  Dos_HeldDir held;
  ASSERT_EQ(held.Open(ref), 0);
  std::vector<Dos_HostEntry> entries;
  ASSERT_EQ(held.List(&entries), 0);
  std::map<std::string, std::pair<std::string, Dos_HostType>> got;
  // Keyed by host name because the order of a host listing is not fixed. The comparison is exact,
  // so an entry for "." or ".." would fail it.
  for (const Dos_HostEntry& e : entries) got[e.name] = {e.dos_name, e.type};
  using P = std::pair<std::string, Dos_HostType>;
  EXPECT_EQ(got, (std::map<std::string, P>{
                     {"Quarterly Report.ods", {"QUARTE~1.ODS", Dos_HostType::kFile}},
                     {"sub", {"SUB", Dos_HostType::kDir}},
                     {"to sub", {"", Dos_HostType::kLink}},
                     {"pipe", {"", Dos_HostType::kFifo}}}));
}

TEST_F(DosDurable, RemovesTheDirectoryFoundByItsHostNames) {
  for (int i = 1; i <= 3; ++i) d.Dir("Project Notes " + std::to_string(i));
  // All three are taken before anything is removed, while PROJEC~1 to PROJEC~3 still match Notes 1
  // to 3.
  std::vector<Dos_DirRef> refs(3);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(Dos_GetDirRef(("D:\\PROJEC~" + std::to_string(i + 1)).c_str(), &refs[size_t(i)]), 0);
  d.File("Project Notes 2/new.txt", "appeared");
  Dos_Change which = Dos_Change::kGone;
  EXPECT_EQ(Dos_RmDirRef(refs[1], &which), kDosAccessDenied);
  EXPECT_EQ(which, Dos_Change::kNotEmpty);
  ASSERT_EQ(Dos_ChDir("D:\\PROJEC~3"), 0);
  EXPECT_EQ(Dos_RmDirRef(refs[2], &which), kDosCurrentDirectory);
  ASSERT_EQ(Dos_ChDir("D:\\"), 0);
  EXPECT_EQ(Dos_RmDirRef(refs[0], &which), 0);
  // With Notes 1 gone the aliases may shift, but the reference holds host names and still removes
  // Notes 3, not a neighbour.
  EXPECT_EQ(Dos_RmDirRef(refs[2], &which), 0);
  EXPECT_EQ(d.Names(), std::vector<std::string>{"Project Notes 2"});
  EXPECT_EQ(Dos_RmDirRef(refs[0], &which), kDosFileNotFound);
  EXPECT_EQ(which, Dos_Change::kGone);
  Dos_DirRef root;
  ASSERT_EQ(Dos_GetDirRef("D:\\", &root), 0);
  EXPECT_EQ(Dos_RmDirRef(root, &which), kDosAccessDenied) << "a root is never removed";
}

}  // namespace
