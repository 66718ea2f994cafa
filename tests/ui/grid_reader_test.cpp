// The grid reader on hand-made menus: moves that never wrap, the tree's
// jumps and paging, hot-key cycling, marking limits and the result codes.
#include "ui/grid_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/keyboard.h"
#include "tests/support/headless_machine.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"

namespace {

// Four different colours, so each check can tell a normal, highlighted, attribute-coloured or
// marked item from the others.
constexpr uint8_t kNormal = 0x17, kHigh = 0x30, kAttrColour = 0x1F, kMark = 0x1E;

// The fields that marking works on: entries form a linked list, and row and column tie an entry to
// the menu item at the same place.
struct FakeEntry {
  FakeEntry* next = nullptr;
  int16_t row = 0, col = 0;
  uint8_t marked = 0;
  uint8_t attribute = 0;
};
struct FakeList {
  FakeEntry* first = nullptr;
  int16_t count = 0;
};

// Results start at -1, so a value the read did not write shows up in a check.
struct Read {
  int code = -1, row = -1, col = -1;
};

// Fixture for reads on small menus. FileGrid or Items builds the menu, Show displays it, and Run
// queues the keys and reads. A menu remembers its current item between reads, so Reset is needed
// before a further Run whose start position is to count.
class GridReader : public ::testing::Test {
 protected:
  // A test that destroys its menu itself has to set the pointer to null, or it would be destroyed
  // a second time here.
  void TearDown() override { MN_Destroy(menu); }
  // A file-list shape: header at (0, 4), files from row 2 in four columns.
  void FileGrid(int files, int rows = 13) {
    menu = MN_Create(rows, 76, kNormal, kHigh, kAttrColour, kNormal, 0);
    ASSERT_NE(menu, nullptr);
    // The header is item 0, so file i is menu item i + 1 in the colour checks.
    ASSERT_TRUE(MN_Item(menu, 0, 4, 0, "C:\\WORK"));
    menu->items.back().attr = kNormal;
    // Sized before any address is taken: the next pointers would dangle if the vector grew in the
    // loop.
    entries.resize(files);
    for (int i = 0; i < files; ++i) {
      // Four files to a row, 18 columns apart: file 5 goes to row 2 + 1 = 3, column 4 + 18 = 22.
      int row = 2 + i / 4, col = 4 + 18 * (i % 4);
      std::string name = "F" + std::to_string(i);
      ASSERT_TRUE(mnitmkey(menu, row, col, 0, name.c_str(), "Ff", 0));
      menu->items.back().attr = kNormal;
      entries[i].row = static_cast<int16_t>(row);
      entries[i].col = static_cast<int16_t>(col);
      if (i > 0) entries[i - 1].next = &entries[i];
    }
    list.first = files ? &entries[0] : nullptr;
    list.count = static_cast<int16_t>(files);
  }
  // Items at (row, col) with their names' first letter as hot keys.
  void Items(int rows, int cols, const std::vector<std::pair<int, int>>& at,
             const std::vector<std::string>& names) {
    menu = MN_Create(rows, cols, kNormal, kHigh, kNormal, kNormal, 0);
    ASSERT_NE(menu, nullptr);
    // Both vectors must be equally long. The first item stands for the root or header and gets no
    // hot key; the others answer to their first letter in either case.
    for (size_t i = 0; i < at.size(); ++i) {
      std::string keys = names[i].substr(0, 1);
      keys += static_cast<char>(std::tolower(keys[0]));
      ASSERT_TRUE(mnitmkey(menu, at[i].first, at[i].second, 0, names[i].c_str(),
                           i == 0 ? "" : keys.c_str(), 0));
    }
  }
  void Show() {
    Win_Loc loc{1, 0, 7, 3};
    ASSERT_TRUE(mnvdisp(menu, &loc, 13, 73, 0, 0, nullptr));
  }
  // Enter marks, F10 ends: the keys of a multiple selection.
  void MarkingKeys() {
    mnkey(menu, 0, 0, 0x0D, 0x1C, kActMark, 0);
    mnkey(menu, 0, 0, 0x00, 0x44, kActChoose, 0);
  }
  Read Run(int row, int col, int mode, const std::string& keys, int options = kGridReadOptions) {
    // These keys come after those the test has already queued. Reads expected to fail before the
    // first key pass an empty string.
    if (!keys.empty()) term.type(keys);
    Read r;
    r.code = MN_ReadGrid(menu, nullptr, row, col, options, mode, nullptr, &r.row, &r.col, nullptr,
                         nullptr);
    return r;
  }
  void Reset() { menu->current = menu->previous = -1; }
  static std::string Keys(std::initializer_list<const char*> keys) {
    std::string s;
    for (const char* k : keys) s += k;
    return s;
  }

  HeadlessMachine machine;
  HeadlessTerminal& term = machine.term;
  Menu menu = nullptr;
  std::vector<FakeEntry> entries;
  FakeList list;
};

TEST_F(GridReader, CursorMovesStopAtTheEdgesAndOtherMovesGoRound) {
  // Ten files fill rows 2 and 3 and two places of row 4. Column 22 therefore ends at row 4 but
  // column 40 at row 3, where the page down stops. In the last case End and Home lead to the
  // header, which has nothing to its right.
  struct Case {
    const char* name;
    int row, col;
    std::string keys;
    int want_row, want_col;
  } const cases[] = {
      {"up on the topmost of a column", 2, 22, kUp, 2, 22},
      {"down on the lowest of a column", 4, 22, kDown, 4, 22},
      {"right on the rightmost of a row", 2, 58, kRight, 2, 58},
      {"left on the leftmost of a row", 2, 4, kLeft, 2, 4},
      {"up from a file to the header above it", 2, 4, kUp, 0, 4},
      {"tab on the last item goes to the header", 4, 22, kTab, 0, 4},
      {"shift-tab on the header goes to the last item", 0, 4, kShiftTab, 4, 22},
      {"page down with nothing a page below: last of the column", 2, 40, kPgDn, 3, 40},
      {"page up with nothing a page above: first of the column", 4, 4, kPgUp, 0, 4},
      {"home and end", 3, 40, Keys({kEnd, kHome, kRight}), 0, 4},
  };
  for (const Case& c : cases) {
    FileGrid(10);
    Show();
    // Enter is not bound to marking here, so it ends the read; the code is the number of marked
    // files, which is 0.
    Read r = Run(c.row, c.col, kGridMarking, c.keys + "\r");
    EXPECT_EQ(r.code, 0) << c.name;
    EXPECT_EQ(r.row, c.want_row) << c.name;
    EXPECT_EQ(r.col, c.want_col) << c.name;
    MN_Destroy(menu);
    menu = nullptr;
  }
}

TEST_F(GridReader, TreeModeJoinsTheRootAndItsFirstChild) {
  // root, A (children AA), B, C; as a tree window lays them out.
  const std::vector<std::pair<int, int>> at = {{1, 1}, {2, 7}, {2, 23}, {3, 7}, {4, 7}};
  const std::vector<std::string> names = {" \\(ROOT) ", "A", "AA", "B", "C"};
  // The root is alone in its row and its column, so plain row and column moves would not connect
  // it with A. Page down from the root counts from A and stops at C, the last of that column; page
  // up from C lands on A and is taken on to the root.
  struct Case {
    const char* name;
    int row, col;
    std::string keys;
    int want_row, want_col;
  } const cases[] = {
      {"down on the root", 1, 1, kDown, 2, 7},
      {"right on the root", 1, 1, kRight, 2, 7},
      {"up on the first child", 2, 7, kUp, 1, 1},
      {"left on the first child", 2, 7, kLeft, 1, 1},
      {"down among siblings", 2, 7, kDown, 3, 7},
      {"right into a child on the same row", 2, 7, kRight, 2, 23},
      {"left back to the parent", 2, 23, kLeft, 2, 7},
      {"page up landing on the first child takes the root", 4, 7, kPgUp, 1, 1},
      {"page down from the root starts at the first child", 1, 1, kPgDn, 4, 7},
      {"up on the root stays", 1, 1, kUp, 1, 1},
  };
  for (const Case& c : cases) {
    Items(13, 73, at, names);
    Show();
    Read r = Run(c.row, c.col, kGridTree, c.keys + "\r");
    EXPECT_EQ(r.code, kGridChosen) << c.name;
    EXPECT_EQ(r.row, c.want_row) << c.name;
    EXPECT_EQ(r.col, c.want_col) << c.name;
    MN_Destroy(menu);
    menu = nullptr;
  }
}

TEST_F(GridReader, ATreeOfTheRootAloneDoesNotMove) {
  Items(13, 73, {{1, 1}}, {" \\(ROOT) "});
  Show();
  // None of the six moves, Tab included, finds another item, so Enter chooses the root itself.
  Read r = Run(1, 1, kGridTree, Keys({kDown, kRight, kPgDn, kUp, kLeft, kTab, "\r"}));
  EXPECT_EQ(r.code, kGridChosen);
  EXPECT_EQ(r.row, 1);
  EXPECT_EQ(r.col, 1);
}

TEST_F(GridReader, TreePagingLeavesUpMovesAboveTheBottomMargin) {
  std::vector<std::pair<int, int>> at = {{1, 1}};
  std::vector<std::string> names = {" \\(ROOT) "};
  for (int row = 2; row <= 38; ++row) {
    at.push_back({row, 7});
    names.push_back("D" + std::to_string(row));
  }
  Items(40, 73, at, names);
  // Two rows are kept free above and below the item when the view scrolls.
  for (int option = kOptScrollTop; option <= kOptScrollBottom; ++option)
    WN_SetOption(menu->win, option, 2);
  Show();
  term.type(kUp);
  term.when_idle([this] {
    // Up goes to row 29 and puts it just above the bottom margin: 29 + 2 - 12 = 19 is the first
    // row of the 13 shown.
    EXPECT_EQ(menu->win->view_row, 19);
    // The eleventh row of the view (screen row 7 + 10) holds the highlight.
    EXPECT_EQ(Screen_Text(17, 10, 3), "D29");
    EXPECT_TRUE(Screen_AttrIs(17, 10, 3, kHigh)) << Screen_Dump();
  });
  term.type(kDown);
  // Down goes back to row 30, which would need a view from 30 - 2 = 28, but the last possible
  // start is 40 - 13 = 27.
  term.when_idle([this] { EXPECT_EQ(menu->win->view_row, 27) << "the view ends there"; });
  Read r = Run(30, 7, kGridTree, "\x1b");
  EXPECT_EQ(r.code, kGridLeft);
  // Leaving with Esc still reports the item the cursor was on.
  EXPECT_EQ(r.row, 30);
  MN_Destroy(menu);
  menu = nullptr;

  // A new menu, so the second part starts with an unscrolled view.
  Items(40, 73, at, names);
  for (int option = kOptScrollTop; option <= kOptScrollBottom; ++option)
    WN_SetOption(menu->win, option, 2);
  Show();
  // Down shows the item on the first row below the top margin.
  term.type(Keys({kDown, kDown, kDown, kDown, kDown}));
  // Five Downs go from the root on row 1 to row 6, and 6 - 2 = 4.
  term.when_idle([this] { EXPECT_EQ(menu->win->view_row, 4); });
  r = Run(1, 1, kGridTree, "\r");
  EXPECT_EQ(r.row, 6);
}

TEST_F(GridReader, RepeatedHotKeysVisitTheItemsThatCarryThem) {
  Items(13, 73, {{1, 1}, {2, 7}, {3, 7}, {4, 7}, {5, 7}}, {"ROOT", "DA", "DB", "EX", "DC"});
  Show();
  std::vector<int> rows;
  // Notes the row of the current item each time the read waits for a key; keys and notes alternate
  // in the queue, so one row is taken per hot key.
  auto note = [&] { rows.push_back(menu->items[menu->current].row); };
  for (int i = 0; i < 4; ++i) {
    term.type("d");
    term.when_idle(note);
  }
  term.type("E");
  term.when_idle(note);
  // After a standard key a hot key starts again from the first carrier.
  term.type(Keys({kDown, "D"}));
  term.when_idle(note);
  Read r = Run(1, 1, kGridTree, "\x1b");
  EXPECT_EQ(r.code, kGridLeft);
  // Four times d visits DA, DB and DC, passes over EX and comes round to DA. E finds EX on row 4,
  // Down goes to DC, and D ends on DA again.
  EXPECT_EQ(rows, (std::vector<int>{2, 3, 5, 2, 4, 2}));
}

TEST_F(GridReader, MarkingStopsAtTheLimitAndUnmarkingGivesTheAttributeColourBack) {
  FileGrid(5);
  entries[1].attribute = 0x02;  // hidden
  MarkingKeys();
  Show();
  // At most three of the five files may be marked.
  Mark_Begin(menu, &list, Mark_Ops_For<FakeList, FakeEntry>(), kMark, 3);
  term.type("\r");
  term.when_idle([] {
    // The highlighted marked file: the mark's foreground on the highlight.
    EXPECT_TRUE(Screen_AttrIs(9, 7, 2, (kHigh & 0xF0) | (kMark & 0x0F))) << Screen_Dump();
  });
  // Marks the second and third file, which reaches the limit, then tries the fourth.
  term.type(Keys({kRight, "\r", kRight, "\r", kRight, "\r"}));
  term.when_idle([this] {
    EXPECT_EQ(Mark_State.marked, 3);
    EXPECT_EQ(entries[3].marked, 0) << "the fourth mark is refused";
  });
  term.type(Keys({kHome, "\r"}));
  term.when_idle([this] {
    EXPECT_EQ(Mark_State.marked, 3) << "the header marks nothing below the full count";
    EXPECT_EQ(MN_ItemColour(menu, 0), kNormal);
  });
  // Goes from the header to the first file and on to the second, where Enter takes the mark off
  // again.
  term.type(Keys({kDown, kRight, "\r"}));
  Read r = Run(2, 4, kGridMarking, kF10);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(entries[0].marked, 1);
  EXPECT_EQ(entries[1].marked, 0);
  EXPECT_EQ(entries[2].marked, 1);
  // Item 2 is entries[1]. It goes back to the colour for files with an attribute, not to the
  // normal one.
  EXPECT_EQ(MN_ItemColour(menu, 2), kAttrColour) << "hidden file unmarked";
  EXPECT_EQ(MN_ItemColour(menu, 1), kMark);
  EXPECT_EQ(menu->high_attr, kHigh) << "the highlight colour is put back";
}

TEST_F(GridReader, TheHeaderMarksAndUnmarksAllAtTheFullCount) {
  FileGrid(5);
  MarkingKeys();
  Show();
  // The limit equals the number of files, and only then does the header act on all of them.
  Mark_Begin(menu, &list, Mark_Ops_For<FakeList, FakeEntry>(), kMark, 5);
  term.type("\r");
  term.when_idle([this] {
    EXPECT_EQ(Mark_State.marked, 5);
    // Six items for five files: the header takes the mark colour as well.
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(MN_ItemColour(menu, i), kMark) << i;
    for (const FakeEntry& e : entries) EXPECT_EQ(e.marked, 1);
  });
  // The second Enter on the header takes all marks off, so F10 reports none.
  Read r = Run(0, 4, kGridMarking, Keys({"\r", kF10}));
  EXPECT_EQ(r.code, 0);
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(MN_ItemColour(menu, i), kNormal) << i;
  for (const FakeEntry& e : entries) EXPECT_EQ(e.marked, 0);
}

TEST_F(GridReader, EscInAMarkingReadGivesZeroButKeepsTheMarks) {
  FileGrid(5);
  MarkingKeys();
  Show();
  Mark_Begin(menu, &list, Mark_Ops_For<FakeList, FakeEntry>(), kMark, 5);
  Read r = Run(2, 4, kGridMarking, Keys({"\r", kRight, "\r", "\x1b"}));
  EXPECT_EQ(r.code, 0);
  // The count is cleared but the flags in the entries stay, so a caller must go by the result and
  // not by the flags.
  EXPECT_EQ(Mark_State.marked, 0);
  EXPECT_EQ(entries[0].marked, 1);
  EXPECT_EQ(entries[1].marked, 1);
}

TEST_F(GridReader, ResultCodes) {
  EXPECT_EQ(MN_ReadGrid(nullptr, nullptr, 0, 0, kGridReadOptions, kGridTree, nullptr, nullptr,
                        nullptr, nullptr, nullptr),
            kErrNotMenu);
  FileGrid(3);
  EXPECT_EQ(Run(2, 4, kGridTree, "").code, kErrNotDisplayed);
  EXPECT_EQ(Run(2, 4, kGridMarking, "").code, kErrNotDisplayed)
      << "marking mode fails with the kit error before the first key";
  Show();

  // Nothing is highlighted at the start: choosing finds no current item, and
  // the start item is reported.
  Read r = Run(2, 22, kGridTree, "\r", kGridReadOptions | kGridOptNoHigh);
  EXPECT_EQ(r.code, kGridNoCurrent);
  EXPECT_EQ(r.row, 2);
  EXPECT_EQ(r.col, 22);

  Reset();
  // No binding covers z, which normally would not end the read; this option makes it do so.
  r = Run(2, 4, kGridTree, "z", kGridReadOptions | kGridOptEndUnbound);
  EXPECT_EQ(r.code, kGridUnbound);
  Reset();
  // One key is enough with this option: Right moves from column 22 to 40 and the read ends without
  // Enter.
  r = Run(2, 22, kGridTree, kRight, kGridReadOptions | kGridOptOneKey);
  EXPECT_EQ(r.code, kGridChosen);
  EXPECT_EQ(r.col, 40);

  // No binding left that chooses or leaves.
  mnkey(menu, 0, 0, 0x0D, 0x1C, 0, 2);
  // Enter is bound under two scan codes, and either one left in place would still be a way out.
  mnkey(menu, 0, 0, 0x0D, 0xE0, 0, 2);
  mnkey(menu, 0, 0, 0x1B, 0x01, 0, 2);
  EXPECT_EQ(Run(2, 4, kGridTree, "").code, kErrNoWayOut);
  EXPECT_EQ(KT_Error(), kErrNoWayOut);
  // Esc is bound again, so the next read is not refused for the same reason.
  mnkey(menu, 0, 0, 0x1B, 0x01, kActLeave, 0);

  // Every item skipped: no start item.
  Reset();
  for (KMenuItem& it : menu->items) it.skip = true;
  EXPECT_EQ(Run(2, 4, kGridTree, "").code, kErrNoStartItem);
  // Hot keys of skipped items are off; Esc alone still ends a read.
  EXPECT_TRUE(MN_CheckKeys(menu));
  for (const KMenuKey& b : menu->keys) {
    // The mask takes the kind of move out of the action, leaving other bits aside.
    if ((b.action & kActMoveMask) == kActHotKey) {
      EXPECT_FALSE(b.active);
    }
  }
}

TEST_F(GridReader, StartItemFallsBackToTheColumnThenTheRowThenTheFirst) {
  FileGrid(6);
  Show();
  // Six files fill row 2 and columns 4 and 22 of row 3. (3, 22) is an item; (9, 40) has only its
  // column, which gives row 2; (3, 50) has only its row, which gives column 4; (9, 50) has neither
  // and falls back to the header.
  struct Case {
    int row, col, want_row, want_col;
  } const cases[] = {{3, 22, 3, 22}, {9, 40, 2, 40}, {3, 50, 3, 4}, {9, 50, 0, 4}};
  for (const Case& c : cases) {
    Reset();
    Read r = Run(c.row, c.col, kGridTree, "\r");
    EXPECT_EQ(r.row, c.want_row) << c.row << "," << c.col;
    EXPECT_EQ(r.col, c.want_col) << c.row << "," << c.col;
  }
  // With the read options of the program the next read starts where the
  // last one ended (the header), not at the start position.
  Read r = Run(3, 22, kGridTree, "\r");
  EXPECT_EQ(r.row, 0);
  EXPECT_EQ(r.col, 4);
}

TEST_F(GridReader, GridPageMovesTheOriginByTheViewLessOne) {
  Window w = WN_CreateVirtual(40, 100, 0x07);
  Win_Loc loc{1, 0, 7, 3};
  ASSERT_NE(WN_Display(w, &loc, 13, 73, 0, 0, nullptr), nullptr);
  // The view covers 13 of 40 rows and 73 of 100 columns, so the origin can reach 27 in both
  // directions. A step is 12 rows or 72 columns and is cut short at the edge: from row 20 only 7
  // remain. If the origin is at the edge already it stays, but the full step is returned, as for
  // row 27 with 12.
  struct Case {
    int row, col, direction, displacement, new_row, new_col;
  } const cases[] = {
      {0, 0, kPageLineUp, -12, 0, 0},   {0, 0, kPageDown, 12, 12, 0},
      {20, 0, kPageLineDown, 7, 27, 0}, {27, 0, kPageDown, 12, 27, 0},
      {20, 0, kPageUp, -12, 8, 0},      {0, 0, kPageRight, 27, 0, 27},
      {0, 27, kPageRight, 72, 0, 27},   {0, 27, kPageLeft, -27, 0, 0},
      {0, 0, kPageLeft, -72, 0, 0},
  };
  for (const Case& c : cases) {
    // Each case sets its own origin, because Grid_Page moves the view.
    WN_SetView(w, c.row, c.col);
    EXPECT_EQ(Grid_Page(w, c.direction), c.displacement) << c.direction << " from " << c.row;
    EXPECT_EQ(w->view_row, c.new_row);
    EXPECT_EQ(w->view_col, c.new_col);
  }
  WN_Destroy(w);
}

TEST_F(GridReader, MovesDoNotDependOnTheOrderItemsWereInstalledIn) {
  // Items installed row by row are their own index by place; any other
  // order is sorted. A file-list grid of 78 files both ways: every move
  // from every start ends on the same item.
  std::vector<std::pair<int, int>> at = {{0, 4}};
  std::vector<std::string> names = {"HEADER"};
  for (int i = 0; i < 78; ++i) {
    at.push_back({2 + i / 4, 4 + 18 * (i % 4)});
    names.push_back("F" + std::to_string(i));
  }
  std::vector<std::pair<int, int>> at_back(at.rbegin(), at.rend());
  std::vector<std::string> names_back(names.rbegin(), names.rend());
  const char* moves[] = {kDown, kUp, kRight, kLeft, kPgDn, kPgUp};
  // The starts are the header, the first file, one in the middle, one in the last full row and the
  // very last file.
  for (const auto& start : {at[0], at[1], at[30], at[76], at[78]}) {
    for (const char* move : moves) {
      Read r[2];
      for (int order = 0; order < 2; ++order) {
        Items(40, 76, order ? at_back : at, order ? names_back : names);
        Show();
        // Two moves in a row, so the second starts from wherever the first one landed.
        r[order] = Run(start.first, start.second, kGridMarking, Keys({move, move, "\r"}));
        MN_Destroy(menu);
        menu = nullptr;
      }
      // Adding 1 leaves out the escape byte at the start of the key string, to keep the failure
      // message readable.
      EXPECT_EQ(r[0].row, r[1].row) << start.first << "," << start.second << " " << move + 1;
      EXPECT_EQ(r[0].col, r[1].col) << start.first << "," << start.second << " " << move + 1;
    }
  }
}

}  // namespace
