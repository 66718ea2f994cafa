// A file written through a temporary reaches its target whole or not at all.
#include "platform/dos/dos_temp_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_faults.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_file_time.h"
#include "platform/dos/dos_stream.h"
#include "platform/dos/dos_stream_io.h"
#include "temp_drive.h"

namespace {

// The two texts differ in content and length, so a mixture or a truncated file equals neither.
const std::string kOld = "old bytes of the target";
const std::string kNew = "the new file, longer than the old one was";

// Reads the whole stream and compares it with what was written.
Dos_TempFile::Check Expect(const std::string& bytes) {
  // The lambda holds its own copy of the expected bytes, because it is called later, during the
  // commit.
  return [bytes](FILE* f) {
    std::string got;
    char buf[64];
    size_t n;
    while ((n = Dos_FRead(buf, sizeof buf, f)) > 0) got.append(buf, n);
    // A read error also ends the loop, so it must be told apart from the end of the file before
    // the bytes are compared.
    return !Dos_FError(f) && got == bytes;
  };
}

class DosTempFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string msg;
    ASSERT_EQ(Dos_InitFrom(("D=" + d.path()).c_str(), "", d.path(), &msg), 0) << msg;
  }
  // The injected faults and the choice of temporary kind are global, so both go back to their
  // defaults for the next test.
  void TearDown() override {
    Dos_ClearFaults();
    g_dos_temp_named = false;
  }
  // The target must exist when this is called. EXPECT is used because a fatal assertion cannot
  // appear in a function that returns a value.
  Dos_FileId Id() {
    Dos_FileId id;
    EXPECT_EQ(Dos_GetFileId("D:\\TARGET.TXT", &id), 0);
    return id;
  }
  // Writes kNew through the stream in two pieces and commits it.
  int Put(const Dos_FileId* replace, const Dos_TempFile::Check& check) {
    // Being local, the temporary is dropped on each early return below, which discards what was
    // written so far.
    Dos_TempFile tmp;
    if (int err = tmp.Create("D:\\TARGET.TXT")) return err;
    FILE* f = tmp.Stream();
    if (!f) return -1;
    // Writing in two halves gives the fault sweep at least two write calls, so a failure can
    // strike with part of the data already accepted.
    size_t half = kNew.size() / 2;
    if (Dos_FWrite(kNew.data(), half, f) != half) return kDosWriteFault;
    if (Dos_FWrite(kNew.data() + half, kNew.size() - half, f) != kNew.size() - half)
      return kDosWriteFault;
    return tmp.Commit(replace, check);
  }
  TempDir d;
};

TEST_F(DosTempFile, NewFileArrivesWithItsDateAndAttributes) {
  // Runs the same steps with an anonymous temporary and with one that has a name in the target's
  // directory; the outcome must not differ.
  for (bool named : {false, true}) {
    g_dos_temp_named = named;
    unlink((d / "target.txt").c_str());
    Dos_TempFile tmp;
    ASSERT_EQ(tmp.Create("D:\\TARGET.TXT"), 0);
    EXPECT_FALSE(d.Exists("target.txt"));
    ASSERT_EQ(tmp.Write(kNew.data(), kNew.size()), 0);
    // The date is 2001-02-03, with the year stored as 21 from 1980. The time is 04:05:06, with the
    // seconds halved to 3.
    const uint16_t date = (2001 - 1980) << 9 | 2 << 5 | 3, time = 4 << 11 | 5 << 5 | 3;
    tmp.SetTime(date, time);
    tmp.SetAttr(kDosAttrReadOnly | kDosAttrHidden);
    ASSERT_EQ(tmp.Commit(nullptr, Expect(kNew)), 0) << named;
    EXPECT_FALSE(tmp.active());
    EXPECT_EQ(d.Read("target.txt"), kNew);
    EXPECT_EQ(d.Names(), std::vector<std::string>{"target.txt"}) << named;
    uint8_t attrib = 0;
    // The archive bit is part of the mask but not of the expected value, so it must be clear: the
    // file gets exactly the attributes asked for.
    ASSERT_EQ(Dos_GetAttr("D:\\TARGET.TXT", &attrib), 0);
    EXPECT_EQ(attrib & (kDosAttrReadOnly | kDosAttrHidden | kDosAttrArchive),
              kDosAttrReadOnly | kDosAttrHidden);
    FILE* f = Dos_FOpen("D:\\TARGET.TXT", "rb");
    ASSERT_NE(f, nullptr);
    uint16_t got_date = 0, got_time = 0;
    EXPECT_EQ(Dos_GetFileTime(f, &got_date, &got_time), 0);
    std::fclose(f);
    EXPECT_EQ(got_date, date);
    EXPECT_EQ(got_time, time);
    chmod((d / "target.txt").c_str(), 0644);
  }
}

TEST_F(DosTempFile, RefusalsLeaveTheTargetAsItWas) {
  const struct {
    const char* what;
    bool target_exists;
    bool check_passes;
    int expected;
  } cases[] = {
      {"target exists, no replace named", true, true, kDosFileExists},
      {"read back differs", false, false, kDosDataError},
      {"read back differs, target exists", true, false, kDosDataError},
  };
  for (const auto& c : cases) {
    for (bool named : {false, true}) {
      g_dos_temp_named = named;
      unlink((d / "target.txt").c_str());
      if (c.target_exists) d.File("target.txt", kOld);
      Dos_FileId id = c.target_exists ? Id() : Dos_FileId();
      // Only the case with an existing target and a failing check names the file to replace. The
      // first case passes null although the target exists, so it is refused however good the data
      // is.
      int err = Put(c.target_exists && !c.check_passes ? &id : nullptr,
                    Expect(c.check_passes ? kNew : "something else"));
      EXPECT_EQ(err, c.expected) << c.what;
      EXPECT_EQ(d.Read("target.txt"), c.target_exists ? kOld : "<missing>") << c.what;
      // Counts directory entries to show that a refused commit also removes its temporary.
      EXPECT_EQ(d.Names().size(), c.target_exists ? 1u : 0u) << c.what;
    }
  }
}

TEST_F(DosTempFile, TargetIsNeverADirectoryOrAnUnshownName) {
  d.Dir("sub");
  // The link points nowhere, yet its name still counts as taken and is refused.
  ASSERT_EQ(symlink("elsewhere", (d / "lnk.txt").c_str()), 0);
  // One object serves all three attempts, so a failed Create must leave it able to try again.
  Dos_TempFile tmp;
  EXPECT_EQ(tmp.Create("D:\\SUB"), kDosAccessDenied);
  EXPECT_EQ(tmp.Create("D:\\LNK.TXT"), kDosAccessDenied);
  EXPECT_EQ(tmp.Create("D:\\NOWHERE\\X.TXT"), kDosPathNotFound);
  EXPECT_EQ(d.Names(), (std::vector<std::string>{"lnk.txt", "sub"}));
}

TEST_F(DosTempFile, ReplacesOnlyTheFileItWasToldOf) {
  for (bool named : {false, true}) {
    g_dos_temp_named = named;
    d.File("target.txt", kOld);
    // The identity is taken before the write, and the commit compares it with whatever bears the
    // name at that moment.
    Dos_FileId id = Id();
    ASSERT_EQ(Put(&id, Expect(kNew)), 0);
    EXPECT_EQ(d.Read("target.txt"), kNew);
    EXPECT_EQ(d.Names(), std::vector<std::string>{"target.txt"});

    // swapped for another file since the question was answered
    d.File("target.txt", kOld);
    id = Id();
    // Moving the old file aside keeps it alive. If it were deleted, the file system could give its
    // inode number to the new file, and the two might look the same.
    ASSERT_EQ(rename((d / "target.txt").c_str(), (d / "aside").c_str()), 0);
    d.File("target.txt", "swapped in");
    EXPECT_EQ(Put(&id, Expect(kNew)), kDosFileNotFound);
    EXPECT_EQ(d.Read("target.txt"), "swapped in");
    unlink((d / "aside").c_str());

    // gone, or a directory by the time of the commit
    for (bool dir : {false, true}) {
      Dos_TempFile tmp;
      ASSERT_EQ(tmp.Create("D:\\TARGET.TXT"), 0);
      ASSERT_EQ(tmp.Write(kNew.data(), kNew.size()), 0);
      // Create succeeded while the target was there; the change happens between that and the
      // commit, so only the commit can notice it.
      unlink((d / "target.txt").c_str());
      if (dir) d.Dir("target.txt");
      EXPECT_EQ(tmp.Commit(&id), kDosFileNotFound) << dir;
      EXPECT_EQ(d.Names(),
                dir ? std::vector<std::string>{"target.txt"} : std::vector<std::string>{});
      rmdir((d / "target.txt").c_str());
    }
  }
}

// Every call of each kind that a commit makes fails once, with each errno;
// afterwards the target is exactly as it was and no temporary is left.
TEST_F(DosTempFile, EveryFailurePointKeepsTheTarget) {
  const Dos_Call kinds[] = {Dos_Call::kOpen, Dos_Call::kWrite,  Dos_Call::kFsync,
                            Dos_Call::kRead, Dos_Call::kRename, Dos_Call::kClose};
  const int errnos[] = {ENOSPC, EIO, EACCES};
  for (bool named : {false, true}) {
    g_dos_temp_named = named;
    for (bool exists : {false, true}) {
      Dos_FileId id;
      // Brings back the starting state before each run. The identity is read again because every
      // recreated target is a new file.
      auto reset = [&] {
        unlink((d / "target.txt").c_str());
        if (exists) {
          d.File("target.txt", kOld);
          id = Id();
        }
      };
      auto run = [&] { return Put(exists ? &id : nullptr, Expect(kNew)); };
      reset();
      // A clean run first counts the calls of each kind. Counting begins after reset, so the
      // setup's own calls stay out of the totals.
      Dos_CountCalls();
      ASSERT_EQ(run(), 0);
      long calls[kDosCallKinds];
      for (Dos_Call k : kinds) calls[static_cast<int>(k)] = Dos_Calls(k);
      Dos_ClearFaults();
      // the points that matter are there: create, write, file and
      // directory fsync, read-back, putting in place
      EXPECT_GE(calls[static_cast<int>(Dos_Call::kOpen)], 1);
      EXPECT_GE(calls[static_cast<int>(Dos_Call::kWrite)], 2);
      EXPECT_EQ(calls[static_cast<int>(Dos_Call::kFsync)], 2);
      EXPECT_GE(calls[static_cast<int>(Dos_Call::kRead)], 1);
      EXPECT_GE(calls[static_cast<int>(Dos_Call::kRename)], 1);
      for (Dos_Call kind : kinds) {
        // Call numbers start at 1. With two fsync calls and three errnos, for example, fsync alone
        // accounts for six runs in each combination of temporary kind and target.
        for (long n = 1; n <= calls[static_cast<int>(kind)]; ++n) {
          for (int err : errnos) {
            reset();
            // Armed after reset, so that the fault cannot be used up by preparing the target.
            Dos_InjectFault(kind, n, err);
            int rc = run();
            // Read before Dos_ClearFaults, which ends the injection.
            bool fired = Dos_FaultFired();
            Dos_ClearFaults();
            std::string where = "kind " + std::to_string(static_cast<int>(kind)) + " call " +
                                std::to_string(n) + " errno " + std::to_string(err) +
                                (named ? " named" : " anonymous") +
                                (exists ? " replacing" : " new");
            // If a counted call did not come up again, the run took another path than the clean
            // one and its result would say nothing about that point.
            ASSERT_TRUE(fired) << where;
            EXPECT_NE(rc, 0) << where;
            EXPECT_EQ(d.Read("target.txt"), exists ? kOld : "<missing>") << where;
            EXPECT_EQ(d.Names().size(), exists ? 1u : 0u) << where;
          }
        }
      }
    }
  }
}

volatile sig_atomic_t g_break = 0;

TEST_F(DosTempFile, BreakMidWriteLeavesNothingBehind) {
  struct sigaction on_break = {}, before = {};
  on_break.sa_handler = [](int) { g_break = 1; };
  ASSERT_EQ(sigaction(SIGINT, &on_break, &before), 0);
  for (bool named : {false, true}) {
    g_dos_temp_named = named;
    // Cleared for each kind of temporary; a flag left over from the first round would end the
    // second loop before anything was written.
    g_break = 0;
    d.File("target.txt", kOld);
    {
      Dos_TempFile tmp;
      ASSERT_EQ(tmp.Create("D:\\TARGET.TXT"), 0);
      std::string chunk(4096, 'x');
      for (int i = 0; i < 100 && !g_break; ++i) {
        ASSERT_EQ(tmp.Write(chunk.data(), chunk.size()), 0);
        // Raised after the fourth chunk, so 4 * 4096 = 16384 bytes are already in the temporary
        // when the loop stops.
        if (i == 3) raise(SIGINT);
      }
      EXPECT_EQ(g_break, 1);
      // The explicit abort makes the object inactive, and its destructor, which runs just after,
      // must cope with that.
      tmp.Abort();
      EXPECT_FALSE(tmp.active());
    }
    EXPECT_EQ(d.Read("target.txt"), kOld);
    EXPECT_EQ(d.Names(), std::vector<std::string>{"target.txt"});
  }
  sigaction(SIGINT, &before, nullptr);
}

TEST_F(DosTempFile, DroppedWithoutCommitIsAborted) {
  // A named temporary is needed here: it shows in the listing, so its removal by the destructor
  // can be observed.
  g_dos_temp_named = true;
  {
    Dos_TempFile tmp;
    ASSERT_EQ(tmp.Create("D:\\TARGET.TXT"), 0);
    ASSERT_EQ(tmp.Write(kNew.data(), kNew.size()), 0);
    EXPECT_EQ(d.Names().size(), 1u);  // the hidden temporary
  }
  EXPECT_TRUE(d.Names().empty());
}

}  // namespace
