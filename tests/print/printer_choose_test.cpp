// Choose Printer and Set Path For PD Files walked with keys.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "platform/dos/dos_faults.h"
#include "print/printer_setup.h"
#include "print/printer_setup_select.h"
#include "tests/print/setup_fixture.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"

namespace {

constexpr int kListRow = 12, kListCol = 45;
constexpr uint8_t kHighlight = 0x30;

using ChoosePrinter = PrinterSetup;

// The number is cut from 100 + i to keep two digits: i = 7 gives "107", then "07". File names and
// printer names therefore sort in the order they were made. It holds for up to 100 files, after
// which numbers repeat.
void Put_Defs(const TempDir& drive, const std::string& dir, int n) {
  drive.Dir(dir);
  for (int i = 0; i < n; ++i) {
    std::string number = std::to_string(100 + i).substr(1);
    PrinterSetup::Put_Def(drive, dir + "/p" + number + ".pd", "Printer " + number);
  }
}

// Must follow Init, which sets PD_Dir itself: to the folder in PRINTER.INF, or to the program's
// folder without a usable one.
void Set_PD_Dir(const char* dir) {
  std::snprintf(PD_Dir, PRN_INF_DIR_SIZE, "%s", dir);
}

// The list rows on screen: texts from row 12 until the frame's bottom line.
std::vector<std::string> Visible_Rows() {
  std::vector<std::string> rows;
  for (int r = kListRow; r < 25; ++r) {
    std::string text = Screen_Text(r, kListCol, PRN_ROW_TEXT);
    // A list text starts with a blank, as in " Printer 00     ", so anything else in this column
    // is the frame.
    if (text[0] != ' ') break;
    rows.push_back(text);
  }
  return rows;
}

// Gives "" when no row carries the highlight across its full width, for example while a message is
// up instead of the list.
std::string Highlighted_Row() {
  for (int r = kListRow; r < kListRow + PRN_LIST_VISIBLE; ++r)
    if (Screen_AttrIs(r, kListCol, PRN_ROW_TEXT, kHighlight))
      return Screen_Text(r, kListCol, PRN_ROW_TEXT);
  return "";
}

TEST_F(ChoosePrinter, NoDefinitionsAsksForTheDiskOfTheFoldersDrive) {
  d.Dir("empty");
  Init();
  Set_PD_Dir("D:\\EMPTY\\");
  bool asked = false;
  // Callbacks and keys form one script, queued before PRN_Choose runs. A callback sees the screen
  // as it stands before the key typed after it is taken.
  term.when_idle([&] {
    asked = Screen_Find("Files on it into drive D and press the <ENTER> key", nullptr, nullptr);
    EXPECT_TRUE(asked) << Screen_Dump();
  });
  term.type(kEsc);
  PRN_Choose(nullptr, nullptr, nullptr);
  // Checked again out here, because an expectation inside a callback that did not run would go
  // unnoticed.
  EXPECT_TRUE(asked);
  EXPECT_FALSE(Printer_Chosen);
  EXPECT_STREQ(PD_Name, "");
  EXPECT_EQ(Read_Host_File(Prog_Inf()), "") << "nothing written";
  EXPECT_TRUE(WN_DisplayList().empty());
}

TEST_F(ChoosePrinter, FoundAfterTheDiskIsInsertedThenAsksForThePreviousDisk) {
  d.Dir("pd");
  Init();
  Set_PD_Dir("D:\\PD\\");
  // The file appears once the program is already asking for the disk, so the first search finds
  // nothing and the retry finds one definition.
  term.when_idle([&] { Put_Def(d, "pd/epson.pd", "Epson FX-80"); });
  term.type(kEnter);  // retry: found now
  term.when_idle([] { EXPECT_EQ(Visible_Rows().size(), 1u) << Screen_Dump(); });
  term.type(kEsc);  // leave the list
  bool previous = false;
  term.when_idle([&] {
    previous = Screen_Find("Please insert previous disk into drive D and", nullptr, nullptr);
  });
  term.type("x");
  PRN_Choose(nullptr, nullptr, nullptr);
  EXPECT_TRUE(previous);
}

TEST_F(ChoosePrinter, TwelveDefinitionsShowTenRowsAtATime) {
  Put_Defs(d, "pd", 12);
  Init();
  Set_PD_Dir("D:\\PD\\");
  std::set<std::string> seen;
  term.when_idle([&] {
    std::vector<std::string> rows = Visible_Rows();
    EXPECT_EQ(rows.size(), 10u) << Screen_Dump();
    for (const std::string& r : rows) seen.insert(r);
    // Ten rows from row 12 end at row 21, so row 22 must hold the frame, whose edge lies one
    // column left of the texts.
    EXPECT_NE(Screen_Text(kListRow + 10, kListCol - 1, 1)[0], ' ') << "frame below ten rows";
  });
  // Eleven steps lead from the first definition to the twelfth. The first ten names come from the
  // opening view, the last two from the highlighted row after scrolling.
  for (int i = 0; i < 11; ++i) {
    term.type(kDown);
    term.when_idle([&] { seen.insert(Highlighted_Row()); });
  }
  term.type(kEsc);
  PRN_Choose(nullptr, nullptr, nullptr);
  EXPECT_EQ(seen.size(), 12u) << "the last two scroll into view";
  // The set is sorted, so an empty string from a step without a highlight would come first here
  // and also make the count 13.
  EXPECT_EQ(*seen.begin(), " Printer 00     ");
}

TEST_F(ChoosePrinter, ThirtyOneDefinitionsListTheFirstThirty) {
  Put_Defs(d, "pd", 31);
  Init();
  Set_PD_Dir("D:\\PD\\");
  std::set<std::string> seen;
  term.when_idle([&] { seen.insert(Highlighted_Row()); });
  // Forty steps are more than the list can need, so a thirty-first entry would have been
  // highlighted if it were there.
  for (int i = 0; i < 40; ++i) {
    term.type(kDown);
    term.when_idle([&] { seen.insert(Highlighted_Row()); });
  }
  term.type(kEsc);
  PRN_Choose(nullptr, nullptr, nullptr);
  // Steps where no highlight was found add "", which is not a definition and must not be counted.
  seen.erase("");
  EXPECT_EQ(seen.size(), 30u);
}

TEST_F(ChoosePrinter, ADefinitionThatCannotBeOpenedLeavesNoGap) {
  Put_Defs(d, "pd", 3);
  Init();
  Set_PD_Dir("D:\\PD\\");
  bool some_left_out = false;
  // Which open belongs to which definition is not fixed here, so each of the first eight is
  // refused in turn. A refused definition leaves two rows; a fault that hits none leaves all
  // three.
  for (long n = 1; n <= 8; ++n) {
    std::vector<std::string> rows;
    bool message = false;
    term.when_idle([&] {
      rows = Visible_Rows();
      message = Screen_Find("Unable to find Printer", nullptr, nullptr);
    });
    term.type(kEsc);
    Dos_InjectFault(Dos_Call::kOpen, n, EACCES);
    PRN_Choose(nullptr, nullptr, nullptr);
    Dos_ClearFaults();
    if (message) continue;  // the search itself failed
    ASSERT_GE(rows.size(), 2u) << n;
    ASSERT_LE(rows.size(), 3u) << n;
    if (rows.size() == 2) some_left_out = true;
    for (const std::string& r : rows) EXPECT_EQ(r.substr(0, 9), " Printer ") << "no empty row";
  }
  // Without this the loop would also pass if no fault had ever reached a definition.
  EXPECT_TRUE(some_left_out);
}

TEST_F(ChoosePrinter, ChoosingInAFolderOfDriveDWritesPrinterInfAndSetsUp) {
  d.Dir("pd");
  Put_Def(d, "pd/epson.pd", "Epson FX-80");
  Init();
  // A letter moves to the menu entry and Enter takes it, so each menu choice needs two keys.
  term.type("s");
  term.type(kEnter);  // Set Path For PD Files: the drive menu
  term.type("d");
  term.type(kEnter);  // drive D: its tree
  term.when_idle([] { EXPECT_TRUE(Screen_Find("SET PD DIR", nullptr, nullptr)) << Screen_Dump(); });
  term.type(kDown);   // PD
  term.type(kEnter);  // chosen: back in the printer menu
  term.type("c");
  term.type(kEnter);  // Choose Printer
  term.when_idle([] { EXPECT_EQ(Highlighted_Row(), " Epson FX-80    ") << Screen_Dump(); });
  term.type(kEnter);  // chosen: the list ends
  term.type(kEsc);    // leave the printer menu
  PRN_Select_Menu();
  EXPECT_STREQ(PD_Dir, "D:\\PD\\");
  // The name is taken from the file in upper case and without its extension; PD_Path joins folder,
  // name and a lower-case ".pd".
  EXPECT_STREQ(PD_Path, "D:\\PD\\EPSON.pd");
  std::string inf = Read_Host_File(Prog_Inf());
  // The file has a fixed size: 260 bytes for the folder and 256 for the name.
  ASSERT_EQ(inf.size(), 516u);
  EXPECT_EQ(inf, Inf_Image("D:\\PD\\", "EPSON")) << "each text followed by NULs";
  EXPECT_TRUE(Printer_Chosen);
  EXPECT_TRUE(Printer_Open);
  // One choice opens the printer once and asks for its status once; a second entry would mean the
  // set-up ran twice.
  ASSERT_EQ(fake.opened.size(), 1u);
  EXPECT_EQ(fake.opened[0], "D:\\PD\\|EPSON");
  EXPECT_EQ(fake.status_asked, std::vector<int>{0});
}

}  // namespace
