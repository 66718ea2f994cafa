// Disk tree windows: connectors and lines, the read with its start item,
// home mark, strip and hot keys, and the stand-alone chooser.
#include "tree/tree_window.h"

#include <algorithm>
#include <string>

#include "platform/term/program_exit.h"
#include "tests/support/key_bytes.h"
#include "tests/tree/selection_fixture.h"
#include "ui/grid_reader.h"
#include "ui/help_topics.h"

namespace {

// Fixture that builds the tree of drive C as a menu and reads it with typed keys. Build returns
// the menu, whose cells can be checked without displaying it; Run shows it and gives the chosen
// node, or null. Keys and screen checks must be queued on the terminal before Run, since it
// returns only when the read has ended.
class TreeWindow : public SelectionScreen {
 protected:
  void SetUp() override {
    SelectionScreen::SetUp();
    DT_WireTreeWindow();
  }
  void TearDown() override {
    // Both pointers are still null in tests that ran no read or listed no files.
    WN_Destroy(strip);
    FT_FreeList(fnode);
    SelectionScreen::TearDown();
  }
  Menu Build(std::initializer_list<const char*> dirs) {
    // The directories have to exist on disk before DT_Prepare reads the drive.
    for (const char* dir : dirs) c.Dir(dir);
    drive = DT_DriveOf('C');
    EXPECT_TRUE(DT_Prepare(drive)) << "the model builds the window through the hook";
    return DT_TreeMenu(drive);
  }
  std::string Cells(Menu m, int row, int col, int n) {
    std::string s;
    for (int k = col; k < col + n; ++k) s += static_cast<char>(m->win->get(row, k).ch);
    return s;
  }
  DT_Node* Run() {
    if (!strip) strip = WN_Create(1, 73, Tree_Attrs[kTA_Highlight]);
    // With the view unscrolled, window cell (r, c) appears at screen (7 + r, 3 + c): an item at
    // (4, 7) is looked for at (11, 10).
    Win_Loc view{1, 0, 7, 3}, strip_loc{1, 0, 21, 3};
    Win_Border none;
    return DT_RunTree(drive, strip, &view, &strip_loc, 13, 73, &none, Tree_Attrs[kTA_HomeMark],
                      kGridReadOptions);
  }
  DT_Drive* drive = nullptr;
  Window strip = nullptr;
  FNode* fnode = nullptr;
};

TEST_F(TreeWindow, SiblingsWithoutChildren) {
  Menu m = Build({"alpha", "beta", "gamma"});
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Cells(m, 1, 1, 9), " \\(ROOT) ");
  // C3 C4 C4 leads to a name with further siblings below it, C0 C4 C4 to the last one.
  EXPECT_EQ(Cells(m, 2, 4, 8),
            "\xC3\xC4\xC4"
            "ALPHA");
  EXPECT_EQ(Cells(m, 3, 4, 7),
            "\xC3\xC4\xC4"
            "BETA");
  EXPECT_EQ(Cells(m, 4, 4, 8),
            "\xC0\xC4\xC4"
            "GAMMA");
  EXPECT_EQ(Cells(m, 2, 12, 3), "   ") << "no fill after a name without children";
  // Four items need far fewer rows, but the window is never smaller here than the 13 by 73 view.
  EXPECT_EQ(m->win->rows, 13);
  EXPECT_EQ(m->win->cols, 73);
}

TEST_F(TreeWindow, VerticalLinesGoOnWhileSiblingsFollowAndLongNamesGetOneFill) {
  Menu m = Build({"abc", "abc/x", "abc/y", "abcdefgh.ijk", "abcdefgh.ijk/sub", "z"});
  ASSERT_NE(m, nullptr);
  // A name starts at column 7 and is filled to column 20, where the child's connector stands. ABC
  // takes 3 of those 13 columns and the line the other 10, so X begins at column 23.
  EXPECT_EQ(Cells(m, 2, 4, 20),
            "\xC3\xC4\xC4"
            "ABC" +
                std::string(10, '\xC4') +
                "\xC2\xC4\xC4"
                "X");
  // ABC has a sibling below, so its line goes on at column 4; 15 blanks lead to the connector of Y
  // at column 20.
  EXPECT_EQ(Cells(m, 3, 4, 20), "\xB3" + std::string(15, ' ') +
                                    "\xC0\xC4\xC4"
                                    "Y");
  // A twelve-letter name leaves one column of fill. SUB is an only child, so its connector is a
  // plain C4 and not the C2 that branches down.
  EXPECT_EQ(Cells(m, 4, 4, 22),
            "\xC3\xC4\xC4"
            "ABCDEFGH.IJK"
            "\xC4"
            "\xC4\xC4\xC4"
            "SUB");
  EXPECT_EQ(Cells(m, 5, 4, 4),
            "\xC0\xC4\xC4"
            "Z");
  EXPECT_EQ(m->win->get(3, 4).attr, Tree_Attrs[kTA_Lines]);
  DT_Node* sub = DT_FindPath("C:\\ABCDEFGH.IJK\\SUB");
  ASSERT_NE(sub, nullptr);
  // A node keeps the window position of its name, and DT_FindAt finds the node from that same
  // position.
  EXPECT_EQ(sub->row, 4);
  EXPECT_EQ(sub->col, 23);
  EXPECT_EQ(DT_FindAt(4, 23), sub);
}

TEST_F(TreeWindow, ReadStartsAtTheCurrentPathMarksHomeAndJumpsByLetter) {
  Menu m = Build({"data", "dos", "games"});
  ASSERT_NE(m, nullptr);
  std::strcpy(Cur_Path, "C:\\GAMES");
  std::strcpy(Home_Path, "C:\\DOS");
  const char* topic = Help_Topic;
  term.when_idle([] {
    EXPECT_EQ(Screen_Text(21, 3, 9), "C:\\GAMES ");
    EXPECT_TRUE(Screen_AttrIs(11, 10, 5, Tree_Attrs[kTA_Highlight])) << Screen_Dump();
    EXPECT_TRUE(Screen_AttrIs(10, 10, 3, Tree_Attrs[kTA_HomeMark])) << "home directory";
    EXPECT_STREQ(Help_Topic, "DT_help");
  });
  // From GAMES the first d goes to DATA and the second, in upper case, on to DOS, which Enter then
  // chooses.
  term.type("d");
  term.when_idle([] { EXPECT_EQ(Screen_Text(21, 3, 8), "C:\\DATA "); });
  term.type("D\r");
  DT_Node* node = Run();
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->find->name, "DOS");
  EXPECT_EQ(Help_Topic, topic) << "the help topic is put back";

  // A new home gives the old one its normal colour again.
  DT_SetHome("C:\\GAMES");
  EXPECT_EQ(MN_ItemColour(m, MN_FindItem(m, node->row, node->col)), Tree_Attrs[kTA_Normal]);
}

TEST_F(TreeWindow, UpInAFortyRowTreeStopsAboveTheBottomMargin) {
  // The root is on row 1 and D00 to D36 on rows 2 to 38; with one free row at each end that makes
  // 40.
  for (int i = 0; i < 37; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "d%02d", i);
    c.Dir(name);
  }
  Menu m = Build({});
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->win->rows, 40);
  std::strcpy(Cur_Path, "C:\\D28");  // row 30
  term.type(kUp);
  term.when_idle([m] {
    // Up goes from row 30 to row 29, which is D27. With the view starting at row 19 it stands on
    // screen row 7 + 29 - 19 = 17, two rows above the end of the view.
    EXPECT_EQ(m->win->view_row, 19);
    EXPECT_EQ(Screen_Text(17, 10, 3), "D27") << Screen_Dump();
  });
  term.type("\x1b");
  EXPECT_EQ(Run(), nullptr);
}

TEST_F(TreeWindow, ReadWithoutItsWindowsReportsTheKitError) {
  Build({"one"});
  // Cleared first, so the error found below comes from this read.
  KT_SetError(0);
  Win_Loc view{1, 0, 7, 3};
  Win_Border none;
  EXPECT_EQ(DT_RunTree(drive, nullptr, &view, &view, 13, 73, &none, 0x1E, kGridReadOptions),
            nullptr);
  EXPECT_EQ(KT_Error(), kErrBadWindow);
  DT_DropWindows();
  // This time the strip exists, but the tree's own window is gone.
  EXPECT_EQ(Run(), nullptr);
  EXPECT_EQ(DT_TreeMenu(drive), nullptr) << "dropping the window released the menu";
}

TEST_F(TreeWindow, ChooserGivesTheDirectoryOrNothing) {
  Build({"one", "two"});
  term.when_idle([] {
    EXPECT_EQ(Screen_Text(5, 4, 5), "Title") << Screen_Dump();
    EXPECT_EQ(Screen_Text(5, 18, 6), "Prompt");
  });
  term.type("\x1b");
  // Without a drive the chooser still opens; Esc gives null and leaves no window on display.
  EXPECT_EQ(DirTreeWin("Title", "Prompt", nullptr, 0, nullptr, 0, 0, 4), nullptr);
  EXPECT_TRUE(WN_DisplayList().empty());

  // Two Downs go from the root over ONE to TWO.
  term.type(std::string(kDown) + kDown + "\r");
  Sel_List* sel = DirTreeWin("Title", "Prompt", drive, 0, nullptr, 0, 0, 4);
  ASSERT_NE(sel, nullptr);
  EXPECT_EQ(sel->dir, DT_FindPath("C:\\TWO"));
  EXPECT_EQ(sel->files, nullptr);
  EXPECT_EQ(sel->count, 0);
  EXPECT_TRUE(WN_DisplayList().empty());
  CFS_FreeSel(sel);
}

TEST_F(TreeWindow, ChooserWithFilesListsTheChosenDirectory) {
  c.Dir("work");
  c.File("work/b.txt");
  c.File("work/a.txt");
  Build({"work"});
  // The first Enter takes WORK and opens its file list; the second takes A.TXT, listed first
  // although b.txt was written before it.
  term.type(std::string(kDown) + "\r");
  term.when_idle([] { EXPECT_EQ(Screen_Text(9, 7, 5), "A.TXT") << Screen_Dump(); });
  term.type("\r");
  Sel_List* sel = DirTreeWin("Title", "Prompt", drive, 1, &fnode, kFT_Single, 0, 4);
  ASSERT_NE(sel, nullptr);
  ASSERT_EQ(sel->count, 1);
  EXPECT_STREQ(sel->files[0]->name, "A.TXT");
  ASSERT_NE(fnode, nullptr);
  EXPECT_EQ(fnode->dir, DT_FindPath("C:\\WORK"));
  Sel_Release(sel);  // its entries belong to the list
}

TEST_F(TreeWindow, ChooserWithFilesAndNoListAddressEndsTheProgram) {
  Build({"work"});
  term.type("\r");
  int code = -1;
  try {
    DirTreeWin("Title", "Prompt", drive, 1, nullptr, 0, 0, 4);
  } catch (const ProgramExit& e) {
    // The end of the program arrives as an exception; a code still at -1 would mean that the
    // chooser returned normally.
    code = e.code;
  }
  EXPECT_EQ(code, 1);
  Kit_Compose();
  int row, col;
  EXPECT_TRUE(Screen_Find("A NULL **pFNode passed to DirTreeWin w/ Opt_FT", &row, &col))
      << Screen_Dump();
}

TEST_F(TreeWindow, DirectoriesPastThePathLimitAreToldOfOnTheLastRow) {
  // Eight-letter names: 28 levels make a DOS path of 254 bytes, a 29th
  // would pass 259; those are left out of the tree and counted.
  struct Case {
    int levels;
    int beside_last;  // further directories next to the deepest one
    const char* note;
  } cases[] = {
      {28, 0, ""},
      {29, 0, "1 directory not shown: path longer than 259 characters"},
      {29, 2, "3 directories not shown: path longer than 259 characters"},
  };
  for (const Case& k : cases) {
    TempDir top;
    std::string path = top.path();
    std::string rel;
    for (int l = 0; l < k.levels; ++l) {
      // The letters start again after 26 levels, which does no harm because equal names are then
      // on different levels.
      rel += (l ? "/" : "") + std::string("level") + static_cast<char>('a' + l % 26) + "xx";
      top.Dir(rel);
    }
    std::string parent = rel.substr(0, rel.rfind('/'));
    for (int b = 0; b < k.beside_last; ++b) top.Dir(parent + "/other" + std::to_string(b) + "xx");
    std::string msg;
    std::string drive_list = "C=" + top.path();
    ASSERT_EQ(Dos_InitFrom(drive_list.c_str(), SUITE_BUILD_DIR, top.path(), &msg), 0) << msg;
    DT_InitDrives();
    drive = DT_DriveOf('C');
    ASSERT_TRUE(DT_Prepare(drive)) << k.levels;
    Menu m = DT_TreeMenu(drive);
    EXPECT_EQ(static_cast<int>(m->items.size()), 1 + std::min(k.levels, 28)) << k.levels;
    std::string note = k.note;
    int last = m->win->rows - 1;
    EXPECT_EQ(Cells(m, last, 4, static_cast<int>(note.size())), note) << k.levels;
    // Blanks must follow the note, and with an empty note the row has to be blank from column 4
    // on.
    EXPECT_EQ(Cells(m, last, 4 + static_cast<int>(note.size()), 3), "   ");
    if (!note.empty()) {
      EXPECT_EQ(m->win->get(last, 4).attr, Tree_Attrs[kTA_Lines]);
    }
    // The next case puts another directory behind drive C, so this tree has to go first.
    DT_FreeAll();
  }
}

}  // namespace
