// Whatever call fails and wherever the user breaks in, the container stays
// unless the restore is complete, and no file is left in part under its name.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "container/records.h"
#include "platform/dos/dos_faults.h"
#include "platform/dos/dos_temp_file.h"
#include "tests/platform/dos/power_cut_disk.h"
#include "tests/protect/unprotect_fixture.h"

namespace {

const char* const kOldNotes = "old notes";

Stored Tree() {
  return Dir_Of(
      "PROJEC~1", "Project Beta",
      {File_Of("QUARTE~1.ODS", "Quarterly Report 2026.ods", Pattern_Text(9000, 5)),
       File_Of("EMPTY.TXT", "empty.txt", ""), File_Of("NOTES.TXT", "notes.txt", "new notes"),
       Dir_Of("SUBDIR~1", "Sub Dir", {File_Of("DEEP.BIN", "deep.bin", Pattern_Text(100, 6))}),
       Dir_Of("EMPTYD~1", "Empty Dir", {})});
}

class Unprotect_Faults : public Unprotect_Test {
 protected:
  void SetUp() override {
    Unprotect_Test::SetUp();
    Make_Container(CFS_FORMAT_SECURE, CFS_KIND_TREE, Tree());
    good_ = Container_Bytes();
  }
  // The target holds an older notes.txt, replaced by the answer y. arm
  // runs right before the restore.
  Op_Outcome Run_Once(const std::function<void()>& arm = nullptr) {
    Clear_Target();
    d.Dir("X");
    d.Dir("X/Project Beta");
    d.File("X/Project Beta/notes.txt", kOldNotes);
    Put_Container(good_);
    messages = {};
    question.answers = "y";
    before_run = arm;
    Op_Outcome outcome = Op_Outcome::kFailed;
    Run(&outcome);
    before_run = nullptr;
    return outcome;
  }
  // Every file under its name is whole (or the old notes.txt); nothing else
  // is there; the container is kept unless everything came back.
  void Expect_Nothing_Lost(Op_Outcome outcome) {
    Expect_Whole(d / "X/Project Beta", Tree());
    if (outcome != Op_Outcome::kDone) {
      EXPECT_TRUE(Container_Bytes() == good_) << messages.text;
    }
    if (outcome == Op_Outcome::kDone || !c.Exists("t.clf")) {
      EXPECT_EQ(outcome, Op_Outcome::kDone) << messages.text;
      Expect_Tree(d / "X", Dir_Of("X", "", {Tree()}), true, false);
    }
  }
  void Expect_Whole(const std::string& dir, const Stored& spec) {
    std::set<std::string> allowed;
    for (const Stored& s : spec.entries) {
      allowed.insert(s.host);
      std::string path = dir + "/" + s.host;
      if (s.dir) {
        Expect_Whole(path, s);
        continue;
      }
      std::string rel = path.substr(d.path().size() + 1);
      if (!d.Exists(rel)) continue;
      std::string text = d.Read(rel);
      EXPECT_TRUE(text == s.data || (s.host == "notes.txt" && text == kOldNotes))
          << rel << " holds " << text.size() << " bytes\n"
          << messages.text;
    }
    std::string rel = dir.substr(d.path().size() + 1);
    for (const std::string& name : d.Names(rel)) {
      // An old file swapped out stays under its hidden name when its removal fails.
      bool swapped_out = name.rfind(".dos-", 0) == 0 && d.Read(rel + "/" + name) == kOldNotes;
      EXPECT_TRUE(allowed.count(name) || swapped_out) << rel << "/" << name;
    }
  }
  std::string good_;
};

TEST_F(Unprotect_Faults, EveryFailingCallKeepsWhatIsThere) {
  for (bool named : {false, true}) {
    g_dos_temp_named = named;
    ASSERT_EQ(Run_Once(Dos_CountCalls), Op_Outcome::kDone) << messages.text;
    long calls[kDosCallKinds];
    for (int k = 0; k < kDosCallKinds; ++k) calls[k] = Dos_Calls(static_cast<Dos_Call>(k));
    ASSERT_GT(calls[static_cast<int>(Dos_Call::kFsync)], 5);
    Dos_ClearFaults();
    for (int k = 0; k < kDosCallKinds; ++k) {
      for (long nth = 1; nth <= calls[k]; ++nth) {
        for (int err : {ENOSPC, EIO, EACCES}) {
          SCOPED_TRACE(testing::Message() << "named " << named << " kind " << k << " call " << nth
                                          << " errno " << err);
          Op_Outcome outcome =
              Run_Once([&] { Dos_InjectFault(static_cast<Dos_Call>(k), nth, err); });
          bool fired = Dos_FaultFired();
          Dos_ClearFaults();
          EXPECT_TRUE(fired);
          Expect_Nothing_Lost(outcome);
        }
      }
    }
  }
}

// The stored files by their paths below D:\X, as a tree holds them.
power_cut::Tree Tree_Paths(const Stored& dir, const std::string& prefix) {
  power_cut::Tree out;
  for (const Stored& s : dir.entries) {
    if (s.dir) {
      out[prefix + s.host] = "/";
      for (const auto& [path, data] : Tree_Paths(s, prefix + s.host + "/")) out[path] = data;
    } else {
      out[prefix + s.host] = s.data;
    }
  }
  return out;
}

// The files are put in place by writer threads: a crash or a power cut at
// any call, on whichever thread, leaves no name without its whole data, and
// the container goes only once every file and directory is on the device.
TEST_F(Unprotect_Faults, ACrashOrAPowerCutAtAnyCallLeavesNoNameWithoutItsData) {
  const power_cut::Tree stored = Tree_Paths(Dir_Of("X", "", {Tree()}), "");
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporaries" : "temporaries without a name");
    g_dos_temp_named = named;
    std::unique_ptr<power_cut::Disk> disk;
    long calls = 0, cuts_complete = 0;
    std::string first_fault;
    // Every name holds a stored file whole (or the old notes); once the
    // container is gone, everything is there.
    auto sound = [&](const power_cut::Tree& tree, const char* what, const char* when) {
      if (!first_fault.empty()) return;
      const bool container_gone = !c.Exists("t.clf");
      std::string why;
      for (const auto& [path, data] : tree) {
        if (path.rfind("X/", 0) != 0) continue;
        std::string rel = path.substr(2);
        std::string leaf = rel.substr(rel.rfind('/') + 1);
        if (leaf.rfind(".dos-", 0) == 0) continue;  // a hidden temporary
        auto it = stored.find(rel);
        bool old_notes = rel == "Project Beta/notes.txt" && data == kOldNotes;
        if (it == stored.end() || (it->second != data && !old_notes))
          why = rel + " holds " + std::to_string(data.size()) + " bytes that were not stored";
      }
      if (why.empty() && container_gone) {
        for (const auto& [rel, data] : stored) {
          auto it = tree.find("X/" + rel);
          if (it == tree.end() || it->second != data)
            why = "the container is gone, " + rel + " not";
        }
      }
      if (!why.empty())
        first_fault =
            std::string(what) + " " + when + " call " + std::to_string(calls) + ": " + why;
    };
    Op_Outcome outcome = Run_Once([&] {
      disk = std::make_unique<power_cut::Disk>(d.path());
      Dos_WatchCalls([&](Dos_Call kind, int fd) {
        ++calls;
        sound(power_cut::Walk_Path(d.path()), "crash", "before");
        power_cut::Tree cut = disk->After_Cut();
        sound(cut, "power cut", "before");
        sound(disk->Names_Now(d.path()), "power cut with directories written back", "before");
        if (cut.count("X/Project Beta/Sub Dir/deep.bin")) ++cuts_complete;
        if (kind == Dos_Call::kFsync && fd >= 0) disk->Synced(fd);
      });
    });
    Dos_ClearFaults();
    EXPECT_EQ(outcome, Op_Outcome::kDone) << messages.text;
    sound(power_cut::Walk_Path(d.path()), "crash", "after the last");
    sound(disk->After_Cut(), "power cut", "after the last");
    EXPECT_EQ(first_fault, "");
    EXPECT_FALSE(c.Exists("t.clf"));
    EXPECT_GT(calls, 20);
    EXPECT_GT(cuts_complete, 0);  // the check saw restored files on the device
  }
  g_dos_temp_named = false;
}

TEST_F(Unprotect_Faults, BreakAtEveryPollKeepsWhatIsThere) {
  Counting_Poll count;
  abort = &count;
  ASSERT_EQ(Run_Once(), Op_Outcome::kDone);
  ASSERT_GT(count.polls, 10);
  for (long n = 1; n <= count.polls; ++n) {
    SCOPED_TRACE(testing::Message() << "poll " << n);
    Stop_At_Poll stop;
    stop.stop_at = n;
    abort = &stop;
    Op_Outcome outcome = Run_Once();
    EXPECT_EQ(outcome, Op_Outcome::kAborted);
    EXPECT_EQ(messages.text.substr(messages.text.size() - 16), "User Aborted...\n");
    Expect_Nothing_Lost(outcome);
  }
}

}  // namespace
