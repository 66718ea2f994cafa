// print and print-tree of the real program into a file: printer, and the
// lines it gives when it cannot print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cofferlok/cli_fixture.h"
#include "tests/support/cups_server.h"
#include "tests/support/printer_fixture.h"

namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class CliPrint : public CliDrive {
 protected:
  void SetUp() override {
    CliDrive::SetUp();
    c.Dir("config");
    PRN_Def def = Test_Printer_Def();
    def.Graphics = 1;
    Write_Printer_Def(c / "test.pd", def);
    Put_Fixture("reference_secure.hex", "ref.clf");
  }
  // With LPT1 going to out.prn and a configuration folder of its own.
  Cli_Result Print(std::vector<std::string> args, const std::string& lpt1 = "") {
    Cli_Run_Options options;
    options.env = {"DOS_LPT1=" + (lpt1.empty() ? "file:" + Printout() : lpt1),
                   "XDG_CONFIG_HOME=" + (c / "config")};
    args.insert(args.begin() + 1, {"--password-file", "pw"});
    return Run(args, options);
  }
  std::string Printout() const { return c / "out.prn"; }
};

TEST_F(CliPrint, PrintSendsTheStoredFileAsOftenAsAsked) {
  Cli_Result r = Print({"print", "--printer", "test.pd", "--copies", "3", "ref.clf", "Top/a.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::string out = Printed_Bytes(Printout());
  EXPECT_EQ(Count(out,
                  "\x1b"
                  "EContents of File: TOP\\A.TXT\x1b"
                  "F"),
            3u)
      << testing::PrintToString(out);
  EXPECT_EQ(Count(out, "\n\r  hello\r\n"), 3u);
  EXPECT_EQ(Count(out, "\n"), 3u * 66);  // three pages
}

TEST_F(CliPrint, PrintTreePrintsTheWholeTreeOrOneBranch) {
  struct Case {
    std::vector<std::string> operands;
    std::string first_lines;
  } cases[] = {
      {{"ref.clf"}, "    TOP (ROOT)\n\r    \xC0\xC4\xC4SUB~1        \n"},
      {{"ref.clf", "TOP/SUB~1"}, "    \\SUB~1\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.operands.back());
    std::vector<std::string> args = {"print-tree", "--printer", "test.pd"};
    args.insert(args.end(), k.operands.begin(), k.operands.end());
    std::remove(Printout().c_str());
    Cli_Result r = Print(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string out = Printed_Bytes(Printout());
    EXPECT_EQ(Count(out,
                    "\x1b"
                    "EDirectory Tree \x1b"
                    "F\n\r\n\r" +
                        k.first_lines),
              1u)
        << testing::PrintToString(out);
  }
}

// Without --printer, the printer chosen in the menus: PRINTER.INF of the
// configuration folder, read before the one beside the program.
TEST_F(CliPrint, WithoutPrinterTheMenusChoiceIsUsed) {
  Cli_Result none = Print({"print", "ref.clf", "Top/a.txt"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no printer chosen"), std::string::npos) << none.err;
  c.Dir("config/cofferlok");
  Write_Printer_Inf(c / "config/cofferlok", "C:\\", "TEST");
  Cli_Result chosen = Print({"print-tree", "ref.clf"});
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_NE(Printed_Bytes(Printout()).find("TOP (ROOT)"), std::string::npos);
}

TEST_F(CliPrint, WhatCannotBePrintedIsALineOnStandardErrorAndNothingPrinted) {
  PRN_Def no_hics = Test_Printer_Def();
  no_hics.Hics_Per_Inch = 0;
  Write_Printer_Def(c / "nohics.pd", no_hics);
  PRN_Def serial = Test_Printer_Def();
  PRN_SetText(serial.Device, "COM1");
  Write_Printer_Def(c / "serial.pd", serial);
  c.File("short.pd", std::string(100, '\0'));
  struct Case {
    std::vector<std::string> args;
    std::string lpt1;
    const char* says;
  } cases[] = {
      {{"print", "--printer", "short.pd", "ref.clf", "Top/a.txt"},
       "",
       "short.pd: not a usable printer definition"},
      {{"print", "--printer", "nohics.pd", "ref.clf", "Top/a.txt"},
       "",
       "nohics.pd: the definition cannot be printed with"},
      {{"print", "--printer", "serial.pd", "ref.clf", "Top/a.txt"},
       "",
       "its device \"COM1\" is no printer port"},
      {{"print", "--printer", "missing.pd", "ref.clf", "Top/a.txt"}, "", "missing.pd"},
      {{"print", "--printer", "ref.clf", "ref.clf", "Top/a.txt"},
       "",
       "a printer definition is named NAME.pd"},
      {{"print", "--printer", "test.pd", "ref.clf", "Top/a.txt"},
       "file:/nonexistent/dir/out",
       "The printer is off / printer not connected."},
      {{"print", "--printer", "test.pd", "ref.clf", "Top/b.txt"}, "", "holds no file Top/b.txt"},
      {{"print", "--printer", "test.pd", "ref.clf", "TOP/SUB~1"},
       "",
       "is a stored directory, not a file"},
      {{"print-tree", "--printer", "test.pd", "ref.clf", "TOP/A.TXT"},
       "",
       "is a stored file, not a directory"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.says);
    Cli_Result r = Print(k.args, k.lpt1);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(k.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Printed_Bytes(Printout()), "");
  }
}

// The private CUPS queue gets, as one raw job, the very bytes a file:
// printer gets; a paused queue is a printer off line.
TEST_F(CliPrint, ACupsQueueGetsTheJobAndItsStatus) {
  CupsServer server;
  std::string why;
  ASSERT_TRUE(server.Start(&why)) << why;
  const std::string queue = std::string("cups:") + CupsServer::kQueue;
  for (std::vector<std::string> args :
       {std::vector<std::string>{"print", "--printer", "test.pd", "--copies", "2", "ref.clf",
                                 "TOP/A.TXT"},
        std::vector<std::string>{"print-tree", "--printer", "test.pd", "ref.clf"}}) {
    SCOPED_TRACE(args[0]);
    std::remove(Printout().c_str());  // a file: printer adds to what it holds
    ASSERT_EQ(Print(args).status, 0);
    std::string want = Printed_Bytes(Printout());
    size_t before = server.DoneJobs().size();
    Cli_Result r = Print(args, queue);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(server.WaitJobs(before + 1, 20000));
    EXPECT_EQ(server.DoneJobs().size(), before + 1);
    EXPECT_EQ(server.JobBytes(server.DoneJobs().back()), want);
  }
  ASSERT_TRUE(server.Tool({"cupsdisable", CupsServer::kQueue}));
  Cli_Result paused = Print({"print-tree", "--printer", "test.pd", "ref.clf"}, queue);
  EXPECT_EQ(paused.status, 1);
  EXPECT_NE(paused.err.find("The printer is off line."), std::string::npos) << paused.err;
}

}  // namespace
