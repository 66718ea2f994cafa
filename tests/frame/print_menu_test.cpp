// Print File and Print Directory walked with keys, printing into a file:
// printer (DOS_LPT1=file:...).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/frame/program_run.h"
#include "tests/support/build_dir.h"
#include "tests/support/container_fixture.h"
#include "tests/support/key_bytes.h"
#include "tests/support/printer_fixture.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_folder.h"

namespace {

bool On_Screen(const std::string& text) {
  return Screen_Find(text, nullptr, nullptr);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Checks the screen once the program waits for a key; *seen keeps the
// answer for after the run, where a check that never came fails too.
void Expect_When_Idle(HeadlessTerminal& t, bool* seen, std::function<bool()> shown,
                      int64_t after_ms = 0) {
  t.when_idle(
      [seen, shown] {
        *seen = shown();
        EXPECT_TRUE(*seen) << Screen_Dump();
      },
      after_ms);
}

// A step this long after the one before waits for the print's end: the
// polls for Esc while printing let no time pass.
constexpr int kPrinted = 1;

class PrintMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    prog_ = folder_.path();
    for (const char* name : {"cfs_c.nvw", "cofr_c.hlp", "cofr_m.hlp"})
      std::filesystem::copy_file(Build_File(name), prog_ + "/" + name);
    std::ofstream(prog_ + "/cofferlok").put('\0');
    setenv("XDG_CONFIG_HOME", (prog_ + "/config").c_str(), 1);
    setenv("DOS_LPT1", ("file:" + Printout()).c_str(), 1);
    run_.set_program_dir(prog_);
    mkdir((c() + "/PD").c_str(), 0755);
    PRN_Def def = Test_Printer_Def();
    def.Graphics = 1;  // line characters go out as they are
    Write_Printer_Def(c() + "/PD/TEST.PD", def);
    Put_Reference_Container(c() + "/SECURE.CLF");
  }
  void TearDown() override {
    unsetenv("DOS_LPT1");
    unsetenv("XDG_CONFIG_HOME");
  }
  const std::string& c() { return run_.drive_c(); }
  std::string Printout() const { return prog_ + "/out.prn"; }
  void Choose_Test_Printer() { Write_Printer_Inf(prog_, "C:\\PD\\", "TEST"); }
  // The menus' Print File (0) or Print Directory (1), then drive C:'s root.
  void Open_Item(int item) {
    auto& t = run_.term();
    t.type("p", kAfterSplashMs);
    t.type(kEnter);
    if (item == 1) t.type(kDown);
    t.type(kEnter);  // the drive menu
    t.type(kEnter);  // drive C:
    t.type(kEnter);  // its root: the containers there
  }
  // From the container list: the container, its password.
  void Open_Container(const char* password = "Open Sesame\r") {
    auto& t = run_.term();
    t.type(kRight);
    t.type(kEnter);
    t.type(password);
  }
  void Leave(int escapes) {
    auto& t = run_.term();
    for (int i = 0; i < escapes; ++i) t.type(kEsc);
    t.type(kEsc);
    t.type(kEnter);
  }

  // ONE.CLF, holding NOTE.TXT alone, made by the command line.
  void Put_Single_File_Container() {
    std::ofstream(c() + "/NOTE.TXT") << "one line\r\n";
    std::ofstream(c() + "/pw.txt") << "Open Sesame\n";
    std::string command = "cd '" + c() + "' && DOS_DRIVES='C=" + c() + "' '" +
                          Build_File("cofferlok") +
                          "' protect --password-file pw.txt NOTE.TXT ONE.CLF >/dev/null 2>&1";
    ASSERT_EQ(system(command.c_str()), 0);
    std::filesystem::remove(c() + "/pw.txt");
    std::filesystem::remove(c() + "/SECURE.CLF");
  }
  bool Printed_Nothing() const { return !std::filesystem::exists(Printout()); }

  ProgramRun run_;
  Temp_Folder folder_{"cofferlok-prog"};
  std::string prog_;
};

// One printed copy of TOP\A.TXT ("hello"): the printer reset, the heading
// centred in bold, three new lines, the text 0.25 inch from the left, and
// the page fed out with line ends (the definition has no form feed code).
constexpr char kReset[] =
    "\x1b"
    "F\x1b-0";
constexpr char kHeading[] =
    "\x1b"
    "EContents of File: TOP\\A.TXT\x1b"
    "F";
constexpr size_t kPageLines = 66;

}  // namespace

TEST_F(PrintMenu, PrintFileSendsTheCopiesAskedForAndShowsTheTreeAgain) {
  Choose_Test_Printer();
  auto& t = run_.term();
  bool panel = false, done = false, again = false;
  Open_Item(0);
  Open_Container();
  t.when_idle(
      [&] { EXPECT_TRUE(On_Screen(" Print File from a Cofferlok-File")) << Screen_Dump(); });
  t.type(kEnter);  // TOP: its files
  t.type(kEnter);  // A.TXT
  Expect_When_Idle(t, &panel, [&] {
    return On_Screen("Number of Copies: 1  ") && On_Screen("Press F10 to start") &&
           On_Screen("F10 Start Printing");
  });
  t.type("3");
  t.type(kF10);
  Expect_When_Idle(
      t, &done,
      [&] {
        // The panel stays under the status.
        return On_Screen("Successful File Print") && On_Screen("Press any key....") &&
               On_Screen("Number of Copies:   3");
      },
      kPrinted);
  t.type(" ");
  Expect_When_Idle(t, &again, [&] {
    return On_Screen(" Print File from a Cofferlok-File") && !On_Screen("Number of Copies");
  });
  Leave(2);
  EXPECT_EQ(run_.run(), 0);
  EXPECT_TRUE(panel && done && again);
  std::string out = Printed_Bytes(Printout());
  EXPECT_EQ(Count(out, kHeading), 3u);
  EXPECT_EQ(Count(out,
                  "\x1b"
                  "F\n\r\n\r\n\r  hello\r\n"),
            3u)
      << testing::PrintToString(out);
  EXPECT_EQ(Count(out, "\n"), 3 * kPageLines);
  // Each copy reads the content again from its start, and the printer is
  // reset after each: three equal pages.
  std::vector<std::string> pages;
  for (size_t at = out.find(kHeading); at != std::string::npos; at = out.find(kHeading, at + 1))
    pages.push_back(out.substr(at, out.find(kReset, at) - at));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1], pages[0]);
  EXPECT_EQ(pages[2], pages[0]);
}

TEST_F(PrintMenu, EscInTheCopiesPanelPrintsNothingAndGoesBackToTheTree) {
  Choose_Test_Printer();
  auto& t = run_.term();
  bool back = false;
  Open_Item(0);
  Open_Container();
  t.type(kEnter);
  t.type(kEnter);
  t.type(kEsc);
  Expect_When_Idle(t, &back, [&] {
    return On_Screen(" Print File from a Cofferlok-File") && !On_Screen("Number of Copies");
  });
  Leave(2);
  EXPECT_EQ(run_.run(), 0);
  EXPECT_TRUE(back);
  EXPECT_TRUE(Printed_Nothing());
}

// Without PRINTER.INF: the status window says so, and the copies panel
// comes back.
TEST_F(PrintMenu, WithoutAChosenPrinterBothItemsSayNoPrinterAvailable) {
  for (int item : {0, 1}) {
    SCOPED_TRACE(item);
    ProgramRun run;
    run.set_program_dir(prog_);
    Put_Reference_Container(run.drive_c() + "/SECURE.CLF");
    auto& t = run.term();
    bool told = false, panel = false;
    t.type("p", kAfterSplashMs);
    t.type(kEnter);
    if (item == 1) t.type(kDown);
    t.type(kEnter);
    t.type(kEnter);
    t.type(kEnter);
    t.type(kRight);
    t.type(kEnter);
    t.type("Open Sesame\r");
    t.type(kEnter);  // TOP (its files, for Print File)
    if (item == 0) t.type(kEnter);
    t.type(kF10);
    Expect_When_Idle(t, &told, [&] {
      return On_Screen("No Printer Available") && On_Screen("( Please Hit a Key)") &&
             Screen_Text(24).find("Any key Continue") != std::string::npos;
    });
    t.type(" ");
    Expect_When_Idle(t, &panel, [&] {
      return On_Screen("Number of Copies:") && !On_Screen("No Printer Available");
    });
    t.type(kEsc);
    t.type(kEsc);
    t.type(kEsc);
    t.type(kEsc);
    t.type(kEnter);
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(told && panel);
    EXPECT_TRUE(Printed_Nothing());
  }
}

TEST_F(PrintMenu, ASingleFileContainerGoesStraightToTheCopiesPanel) {
  Put_Single_File_Container();
  Choose_Test_Printer();
  auto& t = run_.term();
  bool panel = false;
  Open_Item(0);
  Open_Container();
  Expect_When_Idle(t, &panel, [&] {
    return On_Screen("Number of Copies:") && !On_Screen("Print File from a Cofferlok-File");
  });
  t.type(kF10);
  t.type(" ", kPrinted);
  Leave(1);
  EXPECT_EQ(run_.run(), 0);
  EXPECT_TRUE(panel);
  std::string out = Printed_Bytes(Printout());
  EXPECT_EQ(Count(out,
                  "\x1b"
                  "EContents of File: NOTE.TXT\x1b"
                  "F"),
            1u);
  EXPECT_EQ(Count(out, "  one line\r\n"), 1u) << testing::PrintToString(out);
}

TEST_F(PrintMenu, PrintDirectoryOfASingleFileContainerShowsTheNotice) {
  Put_Single_File_Container();
  Choose_Test_Printer();
  auto& t = run_.term();
  bool notice = false;
  Open_Item(1);
  Open_Container();
  Expect_When_Idle(t, &notice,
                   [&] { return On_Screen("This Cofferlok file holds one protected file"); });
  t.type(" ");
  Leave(1);
  EXPECT_EQ(run_.run(), 0);
  EXPECT_TRUE(notice);
  EXPECT_TRUE(Printed_Nothing());
}

// The root's branch twice, then SUB~1's once; the tree comes back after
// each print and Esc in it goes back to the choice of a container.
TEST_F(PrintMenu, PrintDirectoryPrintsTheChosenBranches) {
  Choose_Test_Printer();
  auto& t = run_.term();
  bool tree = false, done = false;
  Open_Item(1);
  Open_Container();
  Expect_When_Idle(t, &tree, [&] {
    return On_Screen("Print CLF Dir  Print Cofferlok-File Directory") && On_Screen("SUB~1");
  });
  t.type(kEnter);  // TOP
  t.type("2");
  t.type(kF10);
  Expect_When_Idle(
      t, &done,
      [&] { return On_Screen("Successful Tree Print") && On_Screen("Press any key...."); },
      kPrinted);
  t.type(" ");
  t.type(kEsc);  // the copies panel again: back to the tree
  t.type(kDown);
  t.type(kEnter);  // SUB~1
  t.type(kF10);
  t.type(" ", kPrinted);
  t.type(kEsc);
  t.when_idle([&] { EXPECT_TRUE(On_Screen("SUB~1")) << Screen_Dump(); });
  Leave(2);
  EXPECT_EQ(run_.run(), 0);
  EXPECT_TRUE(tree && done);
  std::string out = Printed_Bytes(Printout());
  // Two blanks of the layout, then the 0.25 inch margin's two.
  const std::string root = "    TOP (ROOT)\n\r    \xC0\xC4\xC4SUB~1        \n";
  EXPECT_EQ(Count(out, root), 2u) << testing::PrintToString(out);
  EXPECT_EQ(Count(out, "    \\SUB~1\n"), 1u);
  EXPECT_EQ(Count(out, "Directory Tree"), 3u);
}

// The copies field takes digits only: letters and a minus typed around a
// digit are refused, so the count is the digit, never a silent 0 that
// prints nothing.
TEST_F(PrintMenu, TheCopiesFieldRefusesLettersInBothItems) {
  struct Case {
    int item;
    const char* printed;  // once per copy
  } cases[] = {{0, kHeading}, {1, "Directory Tree"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.item);
    ProgramRun run;
    run.set_program_dir(prog_);
    mkdir((run.drive_c() + "/PD").c_str(), 0755);
    Write_Printer_Def(run.drive_c() + "/PD/TEST.PD", Test_Printer_Def());
    Put_Reference_Container(run.drive_c() + "/SECURE.CLF");
    Choose_Test_Printer();
    std::filesystem::remove(Printout());
    auto& t = run.term();
    bool typed = false, done = false;
    t.type("p", kAfterSplashMs);
    t.type(kEnter);
    if (k.item == 1) t.type(kDown);
    t.type(kEnter);
    t.type(kEnter);
    t.type(kEnter);
    t.type(kRight);
    t.type(kEnter);
    t.type("Open Sesame\r");
    t.type(kEnter);                   // TOP
    if (k.item == 0) t.type(kEnter);  // A.TXT
    t.type("x-2Y");
    Expect_When_Idle(t, &typed, [&] { return On_Screen("Number of Copies: 2  "); });
    t.type(kF10);
    Expect_When_Idle(
        t, &done,
        [&] { return On_Screen(k.item == 0 ? "Successful File Print" : "Successful Tree Print"); },
        kPrinted);
    t.type(" ");
    if (k.item == 1) t.type(kEsc);  // its copies panel comes back
    for (int i = 0; i < 3; ++i) t.type(kEsc);
    t.type(kEnter);
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(typed && done);
    EXPECT_EQ(Count(Printed_Bytes(Printout()), k.printed), 2u);
  }
}

// LPT1 cannot be reached: setup's message, Esc, then the outcome and the
// copies panel again, for both items.
TEST_F(PrintMenu, APrinterThatIsNotReadyGivesUnsuccessfulAndTheCopiesPanelAgain) {
  struct Case {
    int item;
    const char* outcome;
  } cases[] = {{0, "UN-Successful File Print"}, {1, "UN-Successful Tree Print"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.outcome);
    setenv("DOS_LPT1", "file:/nonexistent/folder/out.prn", 1);
    ProgramRun run;
    run.set_program_dir(prog_);
    Put_Reference_Container(run.drive_c() + "/SECURE.CLF");
    mkdir((run.drive_c() + "/PD").c_str(), 0755);
    Write_Printer_Def(run.drive_c() + "/PD/TEST.PD", Test_Printer_Def());
    Choose_Test_Printer();
    auto& t = run.term();
    bool message = false, outcome = false, panel = false;
    t.type("p", kAfterSplashMs);
    t.type(kEnter);
    if (k.item == 1) t.type(kDown);
    t.type(kEnter);
    t.type(kEnter);
    t.type(kEnter);
    t.type(kRight);
    t.type(kEnter);
    t.type("Open Sesame\r");
    t.type(kEnter);
    if (k.item == 0) t.type(kEnter);
    t.type(kF10);
    Expect_When_Idle(
        t, &message,
        [&] {
          return On_Screen("The printer is off / printer not connected.") &&
                 On_Screen("There is a problem with the printer.");
        },
        kPrinted);
    t.type(kEsc);
    Expect_When_Idle(t, &outcome,
                     [&] { return On_Screen(k.outcome) && On_Screen("Press any key...."); });
    t.type(" ");
    Expect_When_Idle(t, &panel,
                     [&] { return On_Screen("Number of Copies:") && !On_Screen(k.outcome); });
    for (int i = 0; i < 4; ++i) t.type(kEsc);
    t.type(kEnter);
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(message && outcome && panel);
  }
}
