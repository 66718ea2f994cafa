// Disk file lists: reading, sorting and the list window.
#include "tree/file_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "kit/machine.h"
#include "kit/window.h"
#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_path.h"
#include "platform/term/headless_terminal.h"
#include "temp_drive.h"
#include "tests/support/screen_text.h"
#include "tree/dir_tree.h"
#include "tree/file_list_strip.h"
#include "tree/tree_paths.h"

namespace {

// Builds file lists from a temporary directory set up as drive C: and checks the linked entries
// FT_ReadDir returns, their order after FT_SortList, and the text and colours FT_BuildWindow lays
// out. FT_ReadDir takes a tree node, so a test scans the drive through Root or Sub first, then
// reads, sorts where the order matters, and builds or shows the window. The list sits in a fixture
// field so that teardown can free it. The strip text test links its nodes by hand and needs no
// drive. The four colours differ, so an attribute check tells which one was used.
constexpr uint8_t kNormal = 0x17, kHigh = 0x30, kAttr = 0x1F, kLines = 0x1B;

std::vector<std::string> Names(const FNode* list) {
  std::vector<std::string> out;
  for (const FT_Entry* e = list->first; e; e = e->next) out.push_back(e->name);
  return out;
}

// Sets the host file's time through the C library, whose years count from 1900 and months from 0:
// 1990, 6, 15 is stored as 90, 5, 15.
void SetDate(const std::string& host, int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  // Noon keeps the date a full half day from midnight, so an hour's shift for summer time cannot
  // move it to a neighbouring day; -1 leaves that shift to mktime.
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  utimbuf times{std::mktime(&tm), std::mktime(&tm)};
  utime(host.c_str(), &times);
}

class FileList : public ::testing::Test {
 protected:
  void SetUp() override {
    Machine_Reset();
    Bios_Attach(&term);
    Bios_Start();
    // These are globals that outlast a test, so they are cleared here to keep one test's directory
    // or hooks out of the next.
    Cur_Path[0] = Home_Path[0] = 0;
    Scan_Progress = nullptr;
    DT_Build_Window = nullptr;
  }
  void TearDown() override {
    // The list goes before the tree because it points to its directory's node. It is null in tests
    // that end without a list.
    FT_FreeList(list);
    DT_FreeAll();
    Bios_Stop();
    Bios_Attach(nullptr);
  }
  // Drive C: over the temporary directory, scanned.
  DT_Node* Root() {
    std::string msg;
    std::string drive_list = "C=" + c.path();
    EXPECT_EQ(Dos_InitFrom(drive_list.c_str(), "", c.path(), &msg), 0) << msg;
    DT_InitDrives();
    DT_Drive* drive = DT_DriveOf('C');
    // The tree holds the directories present at this moment, so a test creates them before it
    // calls Root or Sub.
    DT_ScanDrive(drive);
    DT_SortTree(drive->root);
    return drive->root;
  }
  DT_Node* Sub(const char* path) {
    Root();
    return DT_FindPath(path);
  }
  // Shows the list window at the top left of the screen.
  void Show() {
    ASSERT_EQ(FT_BuildWindow(list, 13, kNormal, kHigh, kAttr, kLines), 0);
    Win_Loc loc;
    // The window grows with the names and can be taller than the screen, so the view is cut to 25
    // rows.
    int rows = list->window->win->rows < 25 ? list->window->win->rows : 25;
    ASSERT_TRUE(WN_Display(list->window->win, &loc, rows, kFT_Width, 0, 0, nullptr));
    Kit_Compose();
  }
  HeadlessTerminal term;
  TempDir c;
  FNode* list = nullptr;
};

TEST_F(FileList, ReadsPlainFilesOnlyAndTheSuffixRestrictsThem) {
  c.File("b.clf");
  c.File("a.txt", "hello");
  c.File("c.CLF");
  // This directory's name matches the suffix used below, so only its being a directory can keep it
  // out of the second list.
  c.Dir("sub.clf");
  c.Dir("dir");
  list = FT_ReadDir(Root(), 4, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 3);
  EXPECT_EQ(list->columns, 4);
  FT_SortList(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A.TXT", "B.CLF", "C.CLF"}));
  EXPECT_EQ(list->first->size, 5);
  // The next read overwrites the pointer, so the first list has to be freed here.
  FT_FreeList(list);

  list = FT_ReadDir(DT_FindPath("C:\\"), 2, ".CLF");
  ASSERT_NE(list, nullptr);
  FT_SortList(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"B.CLF", "C.CLF"}))
      << "subdirectories never show, even when their names match";
}

TEST_F(FileList, ReadingChangesToTheDirectory) {
  c.Dir("docs");
  c.File("docs/x.txt");
  list = FT_ReadDir(Sub("C:\\DOCS"), 4, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"X.TXT"}));
  char cwd[kPathSize];
  EXPECT_STREQ(DT_GetCwd(cwd), "C:\\DOCS");
}

TEST_F(FileList, BadArgumentsAreRefusedWithTheKitError) {
  c.File("a.txt");
  DT_Node* root = Root();
  EXPECT_EQ(FT_ReadDir(nullptr, 4, nullptr), nullptr);
  EXPECT_EQ(KT_Error(), kErrBadWindow);
  // The other tests read with 2 and 4 columns; these values lie below, between and above them.
  for (int columns : {0, 1, 3, 5}) {
    EXPECT_EQ(FT_ReadDir(root, columns, nullptr), nullptr) << columns;
    EXPECT_EQ(KT_Error(), kErrBadColumns);
  }
}

TEST_F(FileList, SortIsPlainByteOrderForAnyLength) {
  DT_Node* root = Root();
  // The lengths cover the empty list, a single entry, odd and even splits, a power of two and one
  // more than 256.
  for (int n : {0, 1, 2, 3, 7, 64, 257}) {
    // No file matches this suffix, which gives an empty list to hang the entries on.
    list = FT_ReadDir(root, 4, ".NONE");
    ASSERT_NE(list, nullptr);
    FT_Entry* tail = nullptr;
    std::vector<std::string> want;
    for (int i = 0; i < n; ++i) {
      // A scrambled order with names that differ in every position.
      char name[13];
      // For i = 0 this gives "A000.Z", for i = 1 "H037._". As 37 has no factor in common with
      // 1000, the numbers do not repeat within 257 entries, so no two names are equal and just one
      // order is right.
      std::snprintf(name, sizeof name, "%c%03d.%c", 'A' + (i * 7) % 26, (i * 37) % 1000,
                    i % 2 ? '_' : 'Z');
      // The list owns the entry once it is linked; FT_FreeList below releases it.
      auto* e = new FT_Entry{};
      std::snprintf(e->name, sizeof e->name, "%s", name);
      (tail ? tail->next : list->first) = e;
      tail = e;
      want.push_back(name);
    }
    std::sort(want.begin(), want.end());
    // The count was not raised while linking, so the sort has to find its entries through the next
    // pointers.
    FT_SortList(list);
    EXPECT_EQ(Names(list), want) << n;
    FT_FreeList(list);
    // Teardown frees whatever list still points to, so it must not see the freed one.
    list = nullptr;
  }
}

TEST_F(FileList, FourColumnWindowLaysOutHeaderItemsAndTheEnd) {
  c.Dir("work");
  for (int i = 0; i < 5; ++i) c.File("work/f" + std::to_string(i) + ".txt");
  list = FT_ReadDir(Sub("C:\\WORK"), 4, nullptr);
  FT_SortList(list);
  Show();
  // "C:\WORK" is 7 characters: the corner at column 11, the join at 11 too.
  EXPECT_EQ(Screen_Text(0, 4, 8), "C:\\WORK\xBF");
  EXPECT_TRUE(Screen_AttrIs(0, 4, 8, kLines));
  std::string rule = "\xDA" + std::string(72, '\xC4') + "\xBF";
  // The rule starts at screen column 1, so index 10 is column 11, right below the corner that
  // closes the header.
  rule[10] = '\xC1';
  EXPECT_EQ(Screen_Text(1, 1, 74), rule);
  EXPECT_TRUE(Screen_AttrIs(1, 1, 74, kLines));
  // Columns lie 18 apart, 4 + 3 * 18 = 58 being the last; the fifth name wraps to column 4 of the
  // next row.
  const int cols[] = {4, 22, 40, 58, 4};
  const int rows[] = {2, 2, 2, 2, 3};
  int i = 0;
  for (FT_Entry* e = list->first; e; e = e->next, ++i) {
    EXPECT_EQ(e->row, rows[i]) << e->name;
    EXPECT_EQ(e->col, cols[i]) << e->name;
    EXPECT_EQ(Screen_Text(rows[i], cols[i], 6), e->name);
  }
  EXPECT_EQ(Screen_Text(4, 32, 16), "End of Directory") << Screen_Dump();
  EXPECT_TRUE(Screen_AttrIs(4, 32, 16, kLines));
  EXPECT_EQ(list->window->win->rows, 13) << "at least the view height";
  EXPECT_EQ(list->window->win->cols, 76);
  int margin = 0;
  WN_GetOption(list->window->win, kOptScrollLeft, &margin);
  EXPECT_EQ(margin, 16);
  WN_GetOption(list->window->win, kOptScrollBottom, &margin);
  EXPECT_EQ(margin, 2);
}

TEST_F(FileList, WindowGrowsWithTheRowsOfNames) {
  for (int i = 0; i < 50; ++i) c.File("f" + std::to_string(100 + i));
  list = FT_ReadDir(Root(), 4, nullptr);
  ASSERT_EQ(FT_BuildWindow(list, 13, kNormal, kHigh, kAttr, kLines), 0);
  // 50 names in four columns take 13 rows, 12 full ones and one of two names; the header, rule and
  // closing part add 4.
  EXPECT_EQ(list->window->win->rows, 13 + 4);
  EXPECT_EQ(list->window->items.size(), 51u) << "the header and one item per file";
}

TEST_F(FileList, RootHeaderJoinsTheRuleAfterTheBackslash) {
  c.File("a");
  list = FT_ReadDir(Root(), 4, nullptr);
  Show();
  // "C:\" is 3 characters from column 4, so both the corner and the join fall on column 7.
  EXPECT_EQ(Screen_Text(0, 4, 4), "C:\\\xBF");
  EXPECT_EQ(Screen_Text(1, 7, 1), "\xC1");
}

TEST_F(FileList, TwoColumnsShowSizeAndDate) {
  c.File("a.dat", std::string(1234, 'x'));
  c.File("b.dat");
  c.File("c.dat");
  SetDate(c / "a.dat", 1990, 6, 15);
  SetDate(c / "b.dat", 2000, 1, 2);
  SetDate(c / "c.dat", 2007, 12, 31);
  list = FT_ReadDir(Root(), 2, nullptr);
  FT_SortList(list);
  Show();
  EXPECT_EQ(Screen_Text(2, 4, 5), "A.DAT");
  EXPECT_EQ(Screen_Text(2, 17, 10), "      1234");
  // The month is padded with a blank, the day with a zero, and the year keeps its last two digits.
  EXPECT_EQ(Screen_Text(2, 28, 8), " 6-15-90");
  EXPECT_TRUE(Screen_AttrIs(2, 17, 10, kLines));
  EXPECT_TRUE(Screen_AttrIs(2, 28, 8, kLines));
  // The second column repeats the first 36 cells further right: name 4 to 40, size 17 to 53, date
  // 28 to 64.
  EXPECT_EQ(Screen_Text(2, 40, 5), "B.DAT");
  EXPECT_EQ(Screen_Text(2, 53, 10), "         0");
  EXPECT_EQ(Screen_Text(2, 64, 8), " 1-02-00") << "the year of 2000 is 00";
  EXPECT_EQ(Screen_Text(3, 4, 5), "C.DAT");
  EXPECT_EQ(Screen_Text(3, 28, 8), "12-31-07");
  EXPECT_EQ(Screen_Text(4, 32, 16), "End of Directory") << Screen_Dump();
}

TEST_F(FileList, EmptyListSaysNoFilesFound) {
  // The directory does hold a file, so it is the suffix that empties the list.
  c.File("readme.txt");
  list = FT_ReadDir(Root(), 4, ".CLF");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 0);
  Show();
  EXPECT_EQ(Screen_Text(2, 4, 15), "NO FILES FOUND!") << Screen_Dump();
  EXPECT_TRUE(Screen_AttrIs(2, 4, 15, kNormal));
  EXPECT_EQ(list->window->items.size(), 1u) << "only the header";
}

TEST_F(FileList, ADirectoryPastTheListsCountSaysWhatIsNotShown) {
  // The count is 16-bit: 32767 files are listed, the closing line tells of
  // the other three instead of "End of Directory".
  c.Dir("many");
  for (int i = 0; i < 32770; ++i) c.File("many/f" + std::to_string(i));
  list = FT_ReadDir(Sub("C:\\MANY"), 4, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 32767);
  EXPECT_EQ(list->left_out, 3);
  // The closing line lies thousands of rows down, so the window is built but not shown, and its
  // cells are read directly.
  ASSERT_EQ(FT_BuildWindow(list, 13, kNormal, kHigh, kAttr, kLines), 0);
  Window w = list->window->win;
  // The + 3 rounds the division up and is not the three files left out: 32770 / 4 gives 8192 rows
  // of names, which start at row 2, so the closing line is on row 8194.
  int last_row = 2 + (32767 + 3) / 4;  // the row after the last row of names
  std::string line;
  for (int col = 4; col < 63; ++col) line += static_cast<char>(w->get(last_row, col).ch);
  EXPECT_EQ(line, "Only the first 32767 files are listed; 3 more are not shown");
  EXPECT_EQ(w->get(last_row, 4).attr, kLines);
}

TEST_F(FileList, FilesWithAttributeBitsGetTheAttributeColour) {
  c.File("plain.txt");
  c.File("locked.txt");
  c.File("secret.txt");
  c.File("archive.txt");
  chmod((c / "locked.txt").c_str(), 0444);
  // The drive has to be set up before the DOS calls below can resolve a C: path.
  DT_Node* root = Root();
  bool xattrs = Dos_SetAttr("C:\\SECRET.TXT", kDosAttrHidden | kDosAttrSystem) == 0;
  Dos_SetAttr("C:\\ARCHIVE.TXT", kDosAttrArchive);
  uint8_t attrib = 0;
  // The host file system may not be able to keep these bits, so they are read back and the checks
  // that need them run only if they stuck.
  xattrs = xattrs && Dos_GetAttr("C:\\SECRET.TXT", &attrib) == 0 && (attrib & kDosAttrHidden);
  list = FT_ReadDir(root, 4, nullptr);
  FT_SortList(list);
  ASSERT_EQ(list->count, 4) << "hidden and system files are listed";
  Show();
  // ARCHIVE.TXT LOCKED.TXT PLAIN.TXT SECRET.TXT
  EXPECT_TRUE(Screen_AttrIs(2, 22, 10, kAttr)) << "read-only";
  EXPECT_TRUE(Screen_AttrIs(2, 40, 9, kNormal));
  if (xattrs) {
    EXPECT_TRUE(Screen_AttrIs(2, 4, 11, kNormal)) << "archive alone is not shown";
    EXPECT_TRUE(Screen_AttrIs(2, 58, 10, kAttr)) << "hidden and system";
  }
}

}  // namespace

namespace {

// The strip texts by marked count, in the root and below it.
TEST(FileListStrip, TextsForNoneOneSomeAndAllMarked) {
  DT_Find root_find{}, sub_find{};
  std::strcpy(root_find.name, "C:");
  std::strcpy(sub_find.name, "DOCS");
  DT_Node root{&root_find, nullptr, nullptr, nullptr, nullptr, 0, 0};
  // The parent link to the root is what turns "DOCS" into the path "C:\DOCS".
  DT_Node sub{&sub_find, &root, nullptr, nullptr, nullptr, 0, 0};
  root.child = &sub;
  FT_Entry b{"B.TXT", 0, 0, 0, 0, 0, 0, nullptr};
  FT_Entry a{"A.TXT", 0, 0, 0, 0, 0, 0, &b};
  FNode list{&sub, &a, nullptr, 2, 4, 0, 0};
  struct Case {
    DT_Node* dir;
    // The count is passed to FT_StripText separately and has to agree with the two marks: with a
    // count of 1 and only B marked, the text names B.TXT. The width cuts the text, so 6 leaves
    // "C:\DOC".
    int marked;
    uint8_t mark_a, mark_b;
    int width;
    const char* want;
  } cases[] = {
      {&sub, 0, 0, 0, 73, " < NO Files Selected >"},
      {&sub, 0, 0, 0, 10, " < NO File"},
      {&sub, 1, 0, 1, 73, "C:\\DOCS\\B.TXT"},
      {&root, 1, 1, 0, 73, "C:\\A.TXT"},
      {&sub, 2, 1, 1, 73, "C:\\DOCS\\*.*"},
      {&root, 2, 1, 1, 73, "C:\\*.*"},
      {&sub, 2, 1, 1, 6, "C:\\DOC"},
  };
  for (const Case& k : cases) {
    list.dir = k.dir;
    a.marked = k.mark_a;
    b.marked = k.mark_b;
    EXPECT_EQ(FT_StripText(&list, k.marked, k.width), k.want) << k.want;
  }
  FT_Entry c{"C.TXT", 0, 0, 0, 1, 0, 0, nullptr};
  b.next = &c;
  list.count = 3;
  list.dir = &sub;
  // 2 marked out of 3 is neither a single file nor the whole list, so neither a name nor "*.*"
  // would be right.
  EXPECT_EQ(FT_StripText(&list, 2, 73), "C:\\DOCS\\<Selected Files>");
}

}  // namespace

namespace {

TEST_F(FileList, AListOfAnotherFormatIsNotBuilt) {
  c.File("a");
  list = FT_ReadDir(Root(), 4, nullptr);
  // FT_ReadDir refuses 3 columns itself, so the value is put in afterwards to reach the check in
  // FT_BuildWindow.
  list->columns = 3;
  EXPECT_EQ(FT_BuildWindow(list, 13, kNormal, kHigh, kAttr, kLines), -1);
  EXPECT_EQ(list->window, nullptr);
  EXPECT_EQ(Con_Transcript(), "Error 14 while creating menu\n");
}

}  // namespace
