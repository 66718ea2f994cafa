// Every failure point of a small protect: each call of each kind the DOS
// layer makes for it fails in turn (full disk, I/O error, access denied),
// and a break comes at each poll. Afterwards every original is intact or,
// when the container was committed and reads back, its stored copy is; the
// target directory holds nothing but that container.
#include <ftw.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/dos/dos_faults.h"
#include "platform/dos/dos_temp_file.h"
#include "tests/protect/protect_fixture.h"
#include "tree/dir_tree.h"
#include "tree/file_list.h"
#include "tree/tree_paths.h"

namespace {

// kReplace: Protect Directory over an existing container the user allowed
// to be replaced.
enum class Op { kDir, kFile, kReplace };

class Protect_Faults : public Protect_Test {
 protected:
  void SetUp() override {
    Protect_Test::SetUp();
    g_dos_temp_named = true;  // a temporary left behind would show
  }
  void TearDown() override {
    g_dos_temp_named = false;
    Protect_Test::TearDown();
  }
  void Fresh_Tree() {
    Empty(c);
    Empty(d);
    c.Dir("docs");
    c.File("docs/a.txt", "abc");
    c.File("docs/b.bin", std::string(5000, 'b'));
    c.Dir("docs/sub");
    c.File("docs/sub/c.txt", "c");
    c.Dir("docs/empty");
    if (replacing_) d.File("box.clf", "old");
    question.answers = {1};
    sink.text.clear();
    sink.ends = 0;
    question.next = 0;
    poll.polls = 0;
    poll.stop_at = 0;
    Scan();
  }
  // The operation alone, the scan done: what the faults are counted over.
  Op_Outcome Run(Op op) {
    Sel_List* sel = Sel_New(DT_FindPath("C:\\DOCS"));
    if (op == Op::kFile) {
      sel->files = new FT_Entry*[1];
      sel->files[0] = new FT_Entry{};
      std::strcpy(sel->files[0]->name, "B.BIN");
      sel->count = 1;
    }
    Op_Outcome outcome = Op_Outcome::kDone;
    if (op == Op::kFile)
      CFS_Protect_File(sel, io, {}, &outcome);
    else
      CFS_Protect_Dir(sel, io, {}, &outcome);
    CFS_FreeSel(sel);
    return outcome;
  }
  // Nothing lost: each original is where it was or stored whole.
  void Check(const std::map<std::string, std::string>& before, Op_Outcome outcome) {
    std::vector<std::string> left;
    for (const std::string& name : d.Names()) {
      // A replaced container whose removal failed stays whole under a
      // hidden name (the layer's promise); nothing else may stay.
      if (replacing_ && name.rfind(".dos-", 0) == 0 && d.Read(name) == "old") continue;
      left.push_back(name);
    }
    ASSERT_LE(left.size(), 1u) << "a temporary was left: " << left.back() << "\n" << sink.text;
    Read_Result box;
    if (replacing_) {
      ASSERT_EQ(left, std::vector<std::string>{"box.clf"}) << "the old container is kept";
      if (d.Read("box.clf") == "old") left.clear();
    }
    if (!left.empty()) {
      ASSERT_EQ(left[0], "box.clf");
      box = Read(d / "box.clf");
      ASSERT_TRUE(box.opened) << "a container that does not read back\n" << sink.text;
    } else {
      EXPECT_NE(outcome, Op_Outcome::kDone) << sink.text;
    }
    std::map<std::string, std::string> now = Tree_Of(c);
    for (const auto& [path, data] : before) {
      auto it = now.find(path);
      if (it != now.end()) {
        EXPECT_EQ(it->second, data) << path;
        continue;
      }
      const Stored_Item* stored = nullptr;
      for (const Stored_Item& i : box.items)
        if (i.host_path == path || "docs/" + i.host_path == path) stored = &i;
      ASSERT_NE(stored, nullptr) << path << " is gone and not stored\n" << sink.text;
      if (data != "<dir>") {
        EXPECT_EQ(stored->data, data) << path;
      }
    }
    EXPECT_EQ(sink.ends, 1);
  }
  bool replacing_ = false;

  static void Empty(const TempDir& dir) {
    for (const std::string& name : dir.Names())
      nftw((dir / name).c_str(),
           [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
           FTW_DEPTH | FTW_PHYS);
  }
};

struct Fault_Case {
  Op op;
  Dos_Call kind;
};

class Protect_Fault_Table : public Protect_Faults,
                            public ::testing::WithParamInterface<Fault_Case> {};

TEST_P(Protect_Fault_Table, EveryCallOfAKindFailsInTurn) {
  const Fault_Case& k = GetParam();
  replacing_ = k.op == Op::kReplace;
  Fresh_Tree();
  auto before = Tree_Of(c);
  Dos_CountCalls();
  ASSERT_EQ(Run(k.op), Op_Outcome::kDone) << sink.text;
  long calls = Dos_Calls(k.kind);
  Dos_ClearFaults();
  for (long n = 1; n <= calls; ++n) {
    for (int err : {ENOSPC, EIO, EACCES}) {
      SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(calls) + ", errno " +
                   std::to_string(err));
      Fresh_Tree();
      Dos_InjectFault(k.kind, n, err);
      Op_Outcome outcome = Run(k.op);
      bool fired = Dos_FaultFired();
      Dos_ClearFaults();
      EXPECT_TRUE(fired);
      Check(before, outcome);
      if (HasFatalFailure()) return;
    }
  }
}

std::vector<Fault_Case> All_Cases() {
  std::vector<Fault_Case> cases;
  for (Op op : {Op::kDir, Op::kFile, Op::kReplace})
    for (int kind = 0; kind < kDosCallKinds; ++kind)
      if (Dos_Call(kind) != Dos_Call::kMkdir)  // protect makes no directories
        cases.push_back({op, Dos_Call(kind)});
  return cases;
}

std::string Op_Name(Op op) {
  return op == Op::kDir ? "Dir" : op == Op::kFile ? "File" : "Replace";
}

const char* const kKindNames[kDosCallKinds] = {"Open",   "Read",   "Write", "Fsync",
                                               "Rename", "Unlink", "Mkdir", "Close"};

INSTANTIATE_TEST_SUITE_P(Calls, Protect_Fault_Table, ::testing::ValuesIn(All_Cases()),
                         [](const ::testing::TestParamInfo<Fault_Case>& p) {
                           return Op_Name(p.param.op) + kKindNames[static_cast<int>(p.param.kind)];
                         });

class Protect_Break_Table : public Protect_Faults, public ::testing::WithParamInterface<Op> {};

TEST_P(Protect_Break_Table, ABreakAtEachPoll) {
  replacing_ = GetParam() == Op::kReplace;
  Fresh_Tree();
  auto before = Tree_Of(c);
  ASSERT_EQ(Run(GetParam()), Op_Outcome::kDone) << sink.text;
  long polls = poll.polls;
  ASSERT_GT(polls, 3);
  for (long n = 1; n <= polls; ++n) {
    SCOPED_TRACE("poll " + std::to_string(n) + " of " + std::to_string(polls));
    Fresh_Tree();
    poll.stop_at = n;
    EXPECT_EQ(Run(GetParam()), Op_Outcome::kAborted) << sink.text;
    Check(before, Op_Outcome::kAborted);
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Polls, Protect_Break_Table,
                         ::testing::Values(Op::kDir, Op::kFile, Op::kReplace),
                         [](const ::testing::TestParamInfo<Op>& p) { return Op_Name(p.param); });

}  // namespace
