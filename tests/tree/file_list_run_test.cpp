// Marking files in a list window: moves, limits, the header, Esc, strips.
#include <string>
#include <vector>

#include "tests/support/key_bytes.h"
#include "tests/tree/selection_fixture.h"
#include "tree/file_list.h"
#include "tree/tree_window.h"
#include "ui/help_topics.h"

namespace {

// Passed to the run as the colour of marked files; it has to differ from the normal attribute for
// the cell checks to tell them apart.
constexpr uint8_t kMark = 0x1E;

class ListRun : public SelectionScreen {
 protected:
  void TearDown() override {
    FT_FreeList(list);
    WN_Destroy(strip);
    SelectionScreen::TearDown();
  }
  // Files F00, F01 ... in C:\WORK (or the root), read, sorted and built.
  void Make(int files, bool root = false) {
    std::string dir = root ? "" : "work/";
    if (!root) c.Dir("work");
    // The padded zero makes the names sort in number order, so Entry(i) is file i.
    for (int i = 0; i < files; ++i) c.File(dir + (i < 10 ? "f0" : "f") + std::to_string(i));
    DT_Drive* drive = DT_DriveOf('C');
    DT_ScanDrive(drive);
    DT_SortTree(drive->root);
    // The node comes from the scanned tree, so the scan has to run first.
    list = FT_ReadDir(DT_FindPath(root ? "C:\\" : "C:\\WORK"), 4, nullptr);
    ASSERT_NE(list, nullptr);
    FT_SortList(list);
    ASSERT_EQ(FT_BuildWindow(list, 13, Tree_Attrs[kTA_Normal], Tree_Attrs[kTA_Highlight],
                             Tree_Attrs[kTA_Attribute], Tree_Attrs[kTA_Lines]),
              0);
    strip = WN_Create(1, 73, Tree_Attrs[kTA_Highlight]);
  }
  Sel_List* Run(int limit, int flags) {
    Win_Loc view{1, 0, 7, 3}, strip_loc{1, 0, 21, 3};
    Win_Border none;
    return FT_RunList(list, strip, &view, &strip_loc, 13, 73, &none, kMark, limit, flags, 0x3004);
  }
  FT_Entry* Entry(int i) {
    FT_Entry* e = list->first;
    while (i-- > 0) e = e->next;
    return e;
  }
  std::vector<std::string> Names(const Sel_List* sel) {
    std::vector<std::string> out;
    for (int i = 0; sel && i < sel->count; ++i) out.push_back(sel->files[i]->name);
    return out;
  }
  // Screen cell of file i in the 4-column view at row 7, column 3.
  static int Row(int i) { return 9 + i / 4; }
  // File 5, for example, is at row 9 + 1 = 10 and column 7 + 18 = 25.
  static int Col(int i) { return 7 + 18 * (i % 4); }
  std::string Strip() { return Screen_Text(21, 3, 73); }
  // The strip is compared over its full 73 columns, so remains of a longer text would show.
  static std::string Pad(std::string s) { return s + std::string(73 - s.size(), ' '); }

  FNode* list = nullptr;
  Window strip = nullptr;
};

// Ten files stand in rows of four: F00 to F03, F04 to F07, then F08 and F09. Page down from F00
// ends on F08, and from F01 on F09.
TEST_F(ListRun, PageDownGoesToTheLastItemOfTheColumnWhenNothingLiesAPageBelow) {
  struct Case {
    std::string keys;
    const char* want;
  } cases[] = {{kPgDn, "F08"}, {std::string(kRight) + kPgDn, "F09"}};
  Make(10);
  for (const Case& k : cases) {
    term.type(k.keys);
    term.type(kEnter);
    Sel_List* sel = Run(1, kFT_Single);
    EXPECT_EQ(Names(sel), std::vector<std::string>{k.want}) << k.keys;
    Sel_Release(sel);
  }
}

TEST_F(ListRun, SingleSelectionMarksTheChosenFileAndShowsItsHelp) {
  Make(3);
  std::string topic;
  term.when_idle([&] {
    topic = Help_Topic;
    EXPECT_EQ(Strip(), Pad(" < NO Files Selected >")) << Screen_Dump();
  });
  term.type(std::string(kRight) + kEnter);
  Sel_List* sel = Run(3, kFT_Single);
  EXPECT_EQ(topic, "singfiletree");
  ASSERT_EQ(Names(sel), std::vector<std::string>{"F01"});
  EXPECT_EQ(sel->files[0], Entry(1)) << "the run hands out the list's own entries";
  EXPECT_EQ(sel->dir, list->dir);
  EXPECT_EQ(Entry(1)->marked, 1);
  Sel_Release(sel);
}

TEST_F(ListRun, SingleSelectionOnTheHeaderOrAnEmptyListChoosesNothing) {
  Make(0);
  term.when_idle([] { EXPECT_EQ(Screen_Text(9, 7, 15), "NO FILES FOUND!") << Screen_Dump(); });
  // In single selection Enter ends the run; with no file to hand out, the result is null.
  term.type(kEnter);
  EXPECT_EQ(Run(0, kFT_Single), nullptr);
}

TEST_F(ListRun, MarkingStopsAtTheLimitAndTheHeaderOnlyMarksAllAtTheFullCount) {
  Make(5);
  std::string topic;
  term.when_idle([&] { topic = Help_Topic; });
  term.type(kEnter);
  // The first Enter marked F00; this tries F01, F02 and F03, and the last goes past the limit of
  // 3.
  for (int i = 0; i < 3; ++i) term.type(std::string(kRight) + kEnter);
  term.type(kHome);
  // On the header Enter could mark the whole list, but the limit of 3 is below the count of 5.
  term.type(kEnter);
  term.when_idle([&] {
    EXPECT_TRUE(Screen_AttrIs(Row(2), Col(2), 3, kMark)) << Screen_Dump();
    EXPECT_TRUE(Screen_AttrIs(Row(3), Col(3), 3, Tree_Attrs[kTA_Normal]))
        << "the fourth mark is refused";
    EXPECT_TRUE(Screen_AttrIs(Row(4), Col(4), 3, Tree_Attrs[kTA_Normal]))
        << "the header marks nothing";
    EXPECT_EQ(Strip(), Pad("C:\\WORK\\<Selected Files>"));
  });
  term.type(kF10);
  Sel_List* sel = Run(3, 0);
  EXPECT_EQ(topic, "multfiletree");
  EXPECT_EQ(Names(sel), (std::vector<std::string>{"F00", "F01", "F02"}));
  Sel_Release(sel);
  EXPECT_NE(std::string(Help_Topic), "multfiletree") << "the topic is restored";
}

TEST_F(ListRun, HeaderMarksAndUnmarksAllWhenTheLimitIsTheCount) {
  Make(5);
  // Home goes to the header. The limit of 5 equals the count, so Enter there marks the whole list,
  // and the next Enter clears it.
  term.type(std::string(kHome) + kEnter);
  term.when_idle([&] {
    EXPECT_EQ(Strip(), Pad("C:\\WORK\\*.*")) << Screen_Dump();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Screen_AttrIs(Row(i), Col(i), 3, kMark)) << i;
  });
  term.type(kEnter);
  term.when_idle([&] {
    EXPECT_EQ(Strip(), Pad(" < NO Files Selected >"));
    for (int i = 0; i < 5; ++i)
      EXPECT_TRUE(Screen_AttrIs(Row(i), Col(i), 3, Tree_Attrs[kTA_Normal])) << i;
  });
  // One by one up to all of them: the strip shows the same *.*.
  term.type("\t\r\t\r");
  // The cursor was on the header, so the first tab reaches F00 and the second F01: two of five are
  // marked.
  term.when_idle([&] { EXPECT_EQ(Strip(), Pad("C:\\WORK\\<Selected Files>")); });
  term.type("\t\r\t\r\t\r");
  term.when_idle([&] { EXPECT_EQ(Strip(), Pad("C:\\WORK\\*.*")) << Screen_Dump(); });
  term.type(kF10);
  Sel_List* sel = Run(5, 0);
  EXPECT_EQ(Names(sel), (std::vector<std::string>{"F00", "F01", "F02", "F03", "F04"}));
  Sel_Release(sel);
}

TEST_F(ListRun, EscKeepsTheMarksForARunThatKeepsThem) {
  Make(4);
  // Marks F00, moves two files on, marks F02 and leaves without a result.
  term.type(std::string(kEnter) + kRight + kRight + kEnter + kEsc);
  EXPECT_EQ(Run(4, 0), nullptr);
  // Marks live in the list's entries, not in the selection, so they outlast a run that returned
  // nothing.
  EXPECT_EQ(Entry(0)->marked, 1);
  EXPECT_EQ(Entry(2)->marked, 1);

  term.type(kF10);
  Sel_List* sel = Run(4, kFT_KeepMarks);
  EXPECT_EQ(Names(sel), (std::vector<std::string>{"F00", "F02"}));
  Sel_Release(sel);

  term.type(kF10);
  EXPECT_EQ(Run(4, 0), nullptr) << "without the flag the marks are cleared first";
  EXPECT_EQ(Entry(0)->marked, 0);
}

TEST_F(ListRun, OneMarkedFileInTheRootShowsNoDoubledBackslash) {
  Make(2, true);
  term.type(std::string(kRight) + kEnter);
  // With one file marked the strip shows its full path. The root's path already ends in a
  // backslash, unlike C:\WORK, so none is added before the name.
  term.when_idle([&] { EXPECT_EQ(Strip(), Pad("C:\\F01")) << Screen_Dump(); });
  term.type(kF10);
  Sel_List* sel = Run(2, 0);
  EXPECT_EQ(Names(sel), std::vector<std::string>{"F01"});
  Sel_Release(sel);
}

TEST_F(ListRun, MissingWindowsAreRefused) {
  Make(1);
  WN_Destroy(strip);
  // Set to null so that TearDown does not destroy the window a second time.
  strip = nullptr;
  EXPECT_EQ(Run(1, 0), nullptr);
  EXPECT_EQ(KT_Error(), kErrBadWindow);
}

}  // namespace
