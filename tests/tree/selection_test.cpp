// The selection front ends on temporary drives: drive menu, tree, file list.
#include "tree/selection.h"

#include <string>
#include <vector>

#include "tests/support/key_bytes.h"
#include "tests/tree/selection_fixture.h"
#include "tree/tree_window.h"

namespace {

// Takes the selection front ends through drive menu, tree and file list with scripted keys on two
// temporary drives. Keys and idle checks are queued before the call and take effect in that order
// while it runs, so each check sees the stage its preceding keys led to. The call reports 1 for a
// choice and 0 for none, and hands its outcome back through path and result. Both are fixture
// fields, and teardown frees the result. Tests also check that the windows are gone and the
// current directory is home again.
class Select : public SelectionScreen {
 protected:
  void SetUp() override {
    SelectionScreen::SetUp();
    DT_WireTreeWindow();
    // A global that sets the layout of the lists; the screen positions checked below hold for four
    // columns, and teardown puts the value back for later tests.
    List_Columns = 4;
    c.Dir("docs");
    c.Dir("work");
    c.File("docs/one.txt", "1");
    c.File("docs/two.txt", "22");
    c.File("docs/three.txt", "333");
    c.File("box.clf");
    c.File("note.txt");
    d.Dir("data");
    std::strcpy(path, "C:\\");
  }
  void TearDown() override {
    CFS_FreeSel(result);
    List_Columns = 4;
    SelectionScreen::TearDown();
  }
  int Files(int mode, const char* suffix = nullptr) {
    return CFS_SelectFiles(7, 32, nullptr, path, "LIST TITLE", " list prompt", "TREE TITLE",
                           " tree prompt", mode, &result, suffix);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    // The result is null when nothing was chosen, and in directory mode the count is 0 and files
    // is null, so neither is followed.
    for (int i = 0; result && i < result->count; ++i) out.push_back(result->files[i]->name);
    return out;
  }
  bool Shows(const std::string& text) { return Screen_Find(text, nullptr, nullptr); }
  std::string Cwd() {
    char cwd[kPathSize];
    return DT_GetCwd(cwd) ? cwd : "";
  }

  char path[kPathSize] = {};
  Sel_List* result = nullptr;
};

TEST_F(Select, DirectoryModeChoosesADirectoryAndGoesHome) {
  term.when_idle([&] { EXPECT_TRUE(Shows("Select a Drive")) << Screen_Dump(); });
  term.type(kEnter);
  term.when_idle([&] {
    EXPECT_EQ(Screen_Text(5, 4, 10), "TREE TITLE") << Screen_Dump();
    EXPECT_EQ(Screen_Text(5, 18, 12), " tree prompt");
    EXPECT_FALSE(Shows("Select a Drive"));
  });
  term.type(std::string(kDown) + kEnter);
  EXPECT_EQ(Files(kSelDirectory), 1);
  EXPECT_STREQ(path, "C:\\DOCS");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->files, nullptr);
  EXPECT_EQ(result->count, 0);
  // The directory is the tree's own node and not a copy, so it is good only as long as the tree is
  // kept.
  EXPECT_EQ(result->dir, DT_FindPath("C:\\DOCS"));
  EXPECT_EQ(Cwd(), "C:\\") << "back in the home directory";
  EXPECT_EQ(DT_DriveOf('C')->window, nullptr) << "tree windows are dropped";
  EXPECT_NE(DT_DriveOf('C')->root, nullptr) << "the tree is kept";
  EXPECT_TRUE(WN_DisplayList().empty());
}

TEST_F(Select, OneFileIsAPrivateCopyThatOutlivesTheSelection) {
  term.type(kEnter);
  term.type(std::string(kDown) + kEnter);
  term.when_idle([&] {
    EXPECT_EQ(Screen_Text(5, 4, 10), "LIST TITLE") << Screen_Dump();
    EXPECT_EQ(Screen_Text(9, 7, 7), "ONE.TXT") << "sorted by name";
    EXPECT_EQ(Screen_Text(9, 25, 9), "THREE.TXT");
  });
  // The names sort as ONE, THREE, TWO, so one step right is THREE.TXT.
  term.type(std::string(kRight) + kEnter);
  EXPECT_EQ(Files(kSelOneFile), 1);
  EXPECT_STREQ(path, "C:\\DOCS");
  // Freeing the trees before looking at the result shows that the chosen entry does not depend on
  // them.
  DT_FreeAll();
  ASSERT_EQ(Names(), std::vector<std::string>{"THREE.TXT"});
  EXPECT_EQ(result->files[0]->size, 3);
  // TWO.TXT follows THREE.TXT in the list, so the copy must not carry that link along.
  EXPECT_EQ(result->files[0]->next, nullptr);
  EXPECT_EQ(Cwd(), "C:\\");
}

TEST_F(Select, SeveralFilesAreChainedInListOrder) {
  term.type(kEnter);
  term.type(std::string(kDown) + kEnter);
  // Enter marks ONE.TXT, two steps right pass over THREE.TXT, Enter marks TWO.TXT and F10
  // finishes.
  term.type(std::string(kEnter) + kRight + kRight + kEnter + kF10);
  EXPECT_EQ(Files(kSelAnyFiles), 1);
  ASSERT_EQ(Names(), (std::vector<std::string>{"ONE.TXT", "TWO.TXT"}));
  // The links join the chosen files only: THREE.TXT, which lies between them in the list, is left
  // out.
  EXPECT_EQ(result->files[0]->next, result->files[1]);
  EXPECT_EQ(result->files[1]->next, nullptr);
}

// Row 24 names the keys of each stage; a stage's line goes when it ends.
TEST_F(Select, EachStageNamesItsKeysOnTheBottomRow) {
  const std::string all = "\x18\x19\x1B\x1A";
  struct Stage {
    const char* keys;  // that lead to it
    std::string line;
  } stages[] = {
      {"", all + " Move   Letter Drive   Enter Choose   Esc Back   F1 Help"},
      {kEnter, all + " PgUp PgDn Move   Letter Jump   Enter Choose   Esc Drives   F1 Help"},
      {"\x1b[B\r", all + " PgUp PgDn Move   Enter Mark/Unmark   F10 Done   Esc Tree   F1 Help"},
      {kEsc, all + " PgUp PgDn Move   Letter Jump   Enter Choose   Esc Drives   F1 Help"},
      {kEsc, all + " Move   Letter Drive   Enter Choose   Esc Back   F1 Help"},
  };
  std::vector<std::string> seen;
  for (const Stage& st : stages) {
    // The first stage needs no key, as the drive menu is already up. The later ones go into the
    // tree, into the list of DOCS, and back by one Esc each.
    if (*st.keys) term.type(st.keys);
    term.when_idle([&] {
      std::string row = Screen_Text(24);
      size_t a = row.find_first_not_of(' '), b = row.find_last_not_of(' ');
      // A blank row is recorded as an empty string, since substr would throw on npos.
      seen.push_back(a == std::string::npos ? "" : row.substr(a, b - a + 1));
    });
  }
  term.type(kEsc);
  EXPECT_EQ(Files(kSelAnyFiles), 0);
  // A stage whose check never ran would leave fewer lines, and the loop below would then compare
  // the wrong pairs.
  ASSERT_EQ(seen.size(), std::size(stages));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], stages[i].line) << "stage " << i;
  EXPECT_TRUE(WN_DisplayList().empty()) << "no key line is left behind";
}

TEST_F(Select, EscStepsBackFromListToTreeToDriveMenuToTheCaller) {
  // Starting from a result that is not null makes the null check at the end mean something.
  result = Sel_New(nullptr);  // an earlier result at the same address is released
  term.type(kEnter);
  term.type(std::string(kDown) + kEnter);
  term.type(kEsc);
  term.when_idle([&] { EXPECT_EQ(Screen_Text(5, 4, 10), "TREE TITLE") << Screen_Dump(); });
  term.type(kEsc);
  term.when_idle([&] { EXPECT_TRUE(Shows("Select a Drive")) << Screen_Dump(); });
  term.type(kEsc);
  EXPECT_EQ(Files(2), 0);
  EXPECT_EQ(result, nullptr);
  EXPECT_STREQ(path, "C:\\") << "the path is left alone";
  EXPECT_TRUE(WN_DisplayList().empty());
}

TEST_F(Select, ADirectoryWithoutFilesGoesBackToTheTree) {
  term.type(kEnter);
  // From the root, Down goes to DOCS and Down again to WORK.
  term.type(std::string(kDown) + kDown + kEnter);  // WORK is empty
  term.when_idle([&] { EXPECT_TRUE(Shows("NO FILES FOUND!")) << Screen_Dump(); });
  term.type(kEnter);
  term.when_idle([&] { EXPECT_EQ(Screen_Text(5, 4, 10), "TREE TITLE") << Screen_Dump(); });
  // One Esc leaves the tree for the drive menu, the second leaves the menu and ends the call.
  term.type(std::string(kEsc) + kEsc);
  EXPECT_EQ(Files(kSelOneFile), 0);
}

TEST_F(Select, SuffixListsOnlyMatchingNames) {
  term.type(kEnter);
  term.type(kEnter);  // the root
  term.when_idle([&] {
    EXPECT_EQ(Screen_Text(9, 7, 7), "BOX.CLF") << Screen_Dump();
    EXPECT_FALSE(Shows("NOTE.TXT"));
  });
  term.type(kEnter);
  EXPECT_EQ(Files(kSelOneFile, ".CLF"), 1);
  EXPECT_EQ(Names(), std::vector<std::string>{"BOX.CLF"});
  EXPECT_STREQ(path, "C:\\");
}

TEST_F(Select, TheDriveMenuStartsOnThePathsDrive) {
  std::strcpy(path, "D:\\");
  // Enter takes the drive the menu starts on without moving, so reaching D:\DATA proves that it
  // started on D:.
  term.type(kEnter);
  term.type(std::string(kDown) + kEnter);
  EXPECT_EQ(Files(kSelDirectory), 1);
  EXPECT_STREQ(path, "D:\\DATA");
  EXPECT_EQ(Cwd(), "C:\\");
}

TEST_F(Select, OnDriveStartsInTheTreeOfThePathsDrive) {
  std::strcpy(path, "D:\\");
  term.when_idle([&] {
    EXPECT_FALSE(Shows("Select a Drive"));
    EXPECT_TRUE(Shows("DATA")) << Screen_Dump();
  });
  term.type(kEnter);
  EXPECT_EQ(CFS_SelectOnDrive(path, nullptr, nullptr, "RENAME", " where", kSelDirectory, &result,
                              nullptr),
            1);
  EXPECT_STREQ(path, "D:\\");
  // The second call gets the result of the first at the same address and has to leave it null when
  // it ends without a choice.
  term.type(kEsc);
  EXPECT_EQ(CFS_SelectOnDrive(path, nullptr, nullptr, "RENAME", " where", kSelDirectory, &result,
                              nullptr),
            0)
      << "Esc in the tree ends it: there is no drive menu to go back to";
  EXPECT_EQ(result, nullptr);
}

TEST_F(Select, ADriveWhoseTreeCannotBeShownSaysSoBeforeTheDriveMenuComesBack) {
  // Before, the drive menu came back with nothing said.
  DT_Build_Window = [](DT_Drive*, int, int) { return false; };
  const std::string line = "Drive C: cannot be shown: its tree window cannot be made.";
  // The checks run inside the call below, so they report through these flags; one that never ran
  // leaves its flag false and fails the last line.
  bool told = false, menu_again = false;
  term.type(kEnter);
  term.when_idle([&] {
    told = Shows(line) && Shows("Hit Any Key to Continue.");
    EXPECT_TRUE(told) << Screen_Dump();
  });
  term.type(" ");
  term.when_idle([&] {
    // The message must be gone as well, not just covered in part by the menu.
    menu_again = Shows("Select a Drive") && !Shows(line);
    EXPECT_TRUE(menu_again) << Screen_Dump();
  });
  term.type(kEsc);
  EXPECT_EQ(Files(kSelDirectory), 0);
  EXPECT_TRUE(told && menu_again);
}

}  // namespace
