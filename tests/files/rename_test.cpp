/*
 * Tests renaming at two levels: the check of a new name by itself, then the whole rename with its
 * report. The fixture's drives C: and D: are host folders, so each outcome is read back from the
 * host as well as from the text the sink collected. The rename goes through a helper that builds
 * the two selections a user would otherwise make by hand.
 */
#include <sys/stat.h>

#include "tests/files/files_fixture.h"

namespace {

TEST_F(Files_Test, RenameNamesFollowTheDosRuleAndMustBeFree) {
  c.File("TAKEN.TXT", "t");
  c.File("mixed.Txt", "m");
  struct Case {
    const char* name;
    bool ok;
  };
  // The name part holds at most 8 characters and the extension 3, so TOOLONGNAME (11) and
  // FILE.TEXT (4) fail. An empty extension passes, an empty name part does not. The last two names
  // differ from existing files only in letter case, which still counts as taken.
  for (const Case& k : {Case{"README.TXT", true}, Case{"A", true}, Case{"NAME.", true},
                        Case{".PROFILE", false}, Case{"TOOLONGNAME", false}, Case{"A.B.C", false},
                        Case{"FILE.TEXT", false}, Case{"A B", false}, Case{"TAKEN.TXT", false},
                        Case{"taken.txt", false}, Case{"MIXED.TXT", false}})
    EXPECT_EQ(File_Rename_Name_Ok("C:\\", k.name), k.ok) << k.name;
}

class Rename_Test : public Files_Test {
 protected:
  // Both selections belong to this helper, which frees them after the rename whether or not it
  // succeeded.
  void Rename(const char* from, const char* name, const char* to, const std::string& new_name) {
    Sel_List* source = Select(from, {name});
    Sel_List* target = Sel_New(DT_FindPath(to));
    ASSERT_NE(target->dir, nullptr) << to;
    CFS_Rename_Chosen(source, target, new_name, io);
    CFS_FreeSel(source);
    CFS_FreeSel(target);
  }
};

TEST_F(Rename_Test, MovesTheFileWithinTheDrive) {
  c.Dir("SUB");
  c.File("A.TXT", "content");
  Rename("C:\\", "A.TXT", "C:\\SUB", "B.TXT");
  EXPECT_EQ(sink.titles, std::vector<std::string>{"Rename File"});
  EXPECT_EQ(sink.text, "Renaming from:\nC:\\A.TXT\nTo:\nC:\\SUB\\B.TXT\nDone...\n");
  EXPECT_FALSE(c.Exists("A.TXT"));
  EXPECT_EQ(Read(c / "SUB/b.txt"), "content");
}

struct Refusal {
  const char* what;
  const char* to;  // target directory
  const char* new_name;
};

TEST_F(Rename_Test, RefusalsKeepEveryFile) {
  for (const Refusal& k : {Refusal{"another drive", "D:\\", "B.TXT"},
                           Refusal{"a name in another case", "C:\\", "OTHER.TXT"},
                           Refusal{"an invalid name", "C:\\", "A.B.C"},
                           Refusal{"a read-only file", "C:\\", "NEW.TXT"}}) {
    c.File("A.TXT", "a");
    c.File("other.txt", "o");
    chmod((c / "A.TXT").c_str(), std::string(k.what) == "a read-only file" ? 0444 : 0644);
    // The sink keeps adding text, so without this an error line from an earlier round would
    // satisfy the search below.
    sink.text.clear();
    Rename("C:\\", "A.TXT", k.to, k.new_name);
    EXPECT_NE(sink.text.find("Error Renaming...\n"), std::string::npos) << k.what;
    EXPECT_EQ(Read(c / "A.TXT"), "a") << k.what;
    EXPECT_EQ(Read(c / "other.txt"), "o") << k.what;
    EXPECT_EQ(c.Names().size(), 2U) << k.what;
    EXPECT_TRUE(d.Names().empty()) << k.what;
    // The folder is reused by each round, and A.TXT must be writable again before it can be
    // rewritten.
    chmod((c / "A.TXT").c_str(), 0644);
  }
}

}  // namespace
