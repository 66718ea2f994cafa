// A container named by its host name (as the command line names it): made
// under exactly that name, whatever DOS would call it, and what is in its
// way is the entry of that name or one DOS cannot tell from it.
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos_faults.h"
#include "platform/dos/dos_temp_file.h"
#include "tests/protect/protect_fixture.h"
#include "tree/dir_tree.h"

namespace {

void Empty(const TempDir& dir) {
  for (const std::string& n : dir.Names()) std::filesystem::remove_all(dir / n);
}

class Protect_Host_Name : public Protect_Test {
 protected:
  void Make_Docs() {
    c.Dir("docs");
    c.File("docs/Quarterly Report 2026.ods", "figures");
    c.File("docs/notes.txt", "notes");
  }
  // Protect Directory of C:\DOCS into D:\ under the host name `leaf`;
  // without the scan, the operation alone.
  Op_Outcome Protect_Into(const std::string& leaf, bool scan = true) {
    options_.container_dir = "D:\\";
    options_.container_leaf = leaf;
    Set_Container(("D:\\" + leaf).c_str());
    if (scan) return Protect_Dir("C:\\DOCS", options_);
    Sel_List* sel = Sel_New(DT_FindPath("C:\\DOCS"));
    Op_Outcome outcome = Op_Outcome::kDone;
    CFS_Protect_Dir(sel, io, options_, &outcome);
    CFS_FreeSel(sel);
    return outcome;
  }
  Protect_Options options_;
};

TEST_F(Protect_Host_Name, TheContainerHasTheNameAsGiven) {
  for (std::string leaf :
       {"PROJ.CLF", "my-backup-2027.clf", "Backup Of 2027 (all).Clf", "back\\slash.clf"}) {
    SCOPED_TRACE(leaf);
    Empty(d);
    Make_Docs();
    sink.text.clear();
    ASSERT_EQ(Protect_Into(leaf), Op_Outcome::kDone) << sink.text;
    EXPECT_EQ(d.Names(), std::vector<std::string>{leaf});
    EXPECT_NE(sink.text.find("Done Protecting D:\\" + leaf + ".\n"), std::string::npos)
        << sink.text;
    Read_Result box = Read(d / leaf);
    ASSERT_TRUE(box.opened);
    EXPECT_NE(box.Find("DOCS\\NOTES.TXT"), nullptr);
    EXPECT_FALSE(c.Exists("docs"));
  }
}

// "my-backup-2026.clf" is MY-BAC~1.CLF, the alias the new name would have
// had on its own: it is not in the way and is never asked about.
TEST_F(Protect_Host_Name, AnotherFileUnderTheSameAliasIsLeftAlone) {
  d.File("my-backup-2026.clf", "last year's");
  Make_Docs();
  ASSERT_EQ(Protect_Into("my-backup-2027.clf"), Op_Outcome::kDone) << sink.text;
  EXPECT_EQ(question.next, 0u) << sink.text;
  EXPECT_EQ(d.Read("my-backup-2026.clf"), "last year's");
  EXPECT_TRUE(Read(d / "my-backup-2027.clf").opened);
}

// proj.clf is PROJ.CLF to DOS: the overwrite question, and on y the new
// container stands under the name given, the old one gone.
TEST_F(Protect_Host_Name, ATwinInCaseIsTheOverwriteQuestion) {
  struct Case {
    int answer;
    std::vector<std::string> after;
    Op_Outcome outcome;
  } cases[] = {{0, {"proj.clf"}, Op_Outcome::kFailed}, {1, {"PROJ.CLF"}, Op_Outcome::kDone}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    Empty(d);
    d.File("proj.clf", "old");
    Make_Docs();
    question.answers = {k.answer};
    question.next = 0;
    sink.text.clear();
    EXPECT_EQ(Protect_Into("PROJ.CLF"), k.outcome) << sink.text;
    EXPECT_NE(sink.text.find("D:\\PROJ.CLF already exists,OverWrite?"), std::string::npos)
        << sink.text;
    EXPECT_EQ(d.Names(), k.after);
    EXPECT_EQ(c.Exists("docs/notes.txt"), k.answer == 0);
    if (k.answer == 0) {
      EXPECT_EQ(d.Read("proj.clf"), "old");
    } else {
      EXPECT_TRUE(Read(d / "PROJ.CLF").opened);
    }
    Empty(c);
  }
}

// A directory or a link DOS could not tell from the name is never written
// over or twinned.
TEST_F(Protect_Host_Name, ADirectoryOrLinkOfTheNameIsRefused) {
  for (bool link_it : {false, true}) {
    SCOPED_TRACE(link_it);
    Empty(d);
    if (link_it)
      ASSERT_EQ(symlink((c / "elsewhere").c_str(), (d / "proj.clf").c_str()), 0);
    else
      d.Dir("proj.clf");
    Make_Docs();
    sink.text.clear();
    EXPECT_EQ(Protect_Into("PROJ.CLF"), Op_Outcome::kFailed) << sink.text;
    EXPECT_NE(sink.text.find("Error openning D:\\PROJ.CLF for writing."), std::string::npos)
        << sink.text;
    EXPECT_EQ(d.Names(), std::vector<std::string>{"proj.clf"});
    EXPECT_TRUE(c.Exists("docs/notes.txt"));
    EXPECT_EQ(question.next, 0u);
  }
}

// Every call of the replacement of a twin fails in turn: the old container
// or the new one (or, when only the old one's removal failed, both) is
// there, and every original is on disk or stored in the new one.
TEST_F(Protect_Host_Name, FaultsWhileReplacingATwinLoseNothing) {
  g_dos_temp_named = true;  // a temporary left behind would show
  auto fresh = [&] {
    Empty(d);
    Empty(c);
    d.File("proj.clf", "old");
    Make_Docs();
    question.answers = {1};
    question.next = 0;
    sink.text.clear();
    Scan();
  };
  fresh();
  auto before = Tree_Of(c);
  for (Dos_Call kind : {Dos_Call::kOpen, Dos_Call::kRead, Dos_Call::kWrite, Dos_Call::kFsync,
                        Dos_Call::kRename, Dos_Call::kUnlink, Dos_Call::kClose}) {
    fresh();
    Dos_CountCalls();
    ASSERT_EQ(Protect_Into("PROJ.CLF", false), Op_Outcome::kDone) << sink.text;
    long calls = Dos_Calls(kind);
    Dos_ClearFaults();
    for (long n = 1; n <= calls; ++n) {
      for (int err : {ENOSPC, EIO}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " call " + std::to_string(n) +
                     " errno " + std::to_string(err));
        fresh();
        Dos_InjectFault(kind, n, err);
        Protect_Into("PROJ.CLF", false);
        bool fired = Dos_FaultFired();
        Dos_ClearFaults();
        EXPECT_TRUE(fired);
        Read_Result box;
        for (const std::string& name : d.Names()) {
          if (name == "proj.clf") {
            EXPECT_EQ(d.Read(name), "old");
          } else {
            ASSERT_EQ(name, "PROJ.CLF") << sink.text;
            box = Read(d / name);
            ASSERT_TRUE(box.opened) << sink.text;
          }
        }
        ASSERT_FALSE(d.Names().empty());
        auto now = Tree_Of(c);
        for (const auto& [path, data] : before) {
          if (now.count(path)) {
            EXPECT_EQ(now[path], data) << path;
            continue;
          }
          bool stored = false;
          for (const Stored_Item& i : box.items)
            stored = stored || ((i.host_path == path || "docs/" + i.host_path == path) &&
                                (data == "<dir>" || i.data == data));
          EXPECT_TRUE(stored) << path << " is gone and not stored\n" << sink.text;
        }
        if (HasFailure()) {
          g_dos_temp_named = false;
          return;
        }
      }
    }
  }
  g_dos_temp_named = false;
}

}  // namespace
