// print and print-tree of the real program into a file: printer, and the
// lines it gives when it cannot print.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cofferlok/cli_args.h"
#include "tests/cofferlok/cli_fixture.h"
#include "tests/support/cups_server.h"
#include "tests/support/printer_fixture.h"

namespace {

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class CliPrint : public CliDrive {
 protected:
  // GoogleTest calls just this override, so the base SetUp has to be called by hand; without it
  // there is no password file pw, and each command run through Print would fail on that.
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
    // The configuration folder lies on the temporary drive, so a printer chosen by the user
    // running the tests cannot change a result. An empty lpt1 stands for the file that Printout
    // names.
    Cli_Run_Options options;
    options.env = {"DOS_LPT1=" + (lpt1.empty() ? "file:" + Printout() : lpt1),
                   "XDG_CONFIG_HOME=" + (c / "config")};
    // The option goes in right after the verb, so args must not be empty: {"print", "ref.clf"}
    // becomes {"print", "--password-file", "pw", "ref.clf"}. The list is a copy, so a caller can
    // pass the same one again.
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
  // The literals are split after "\x1b" because E and F are hexadecimal digits and would otherwise
  // be read as part of the escape. The heading shows the DOS name although the command gave the
  // host name.
  EXPECT_EQ(Count(out,
                  "\x1b"
                  "EContents of File: TOP\\A.TXT\x1b"
                  "F"),
            3u)
      << testing::PrintToString(out);
  // The stored file is "hello" with no line end, so the indent and the closing "\r\n" come from
  // the print.
  EXPECT_EQ(Count(out, "\n\r  hello\r\n"), 3u);
  // A page is 66 line feeds, so three copies of a one-page file give 198.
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
    // Start from no printout, so that the bytes read below come from this round alone.
    std::remove(Printout().c_str());
    Cli_Result r = Print(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string out = Printed_Bytes(Printout());
    // The expected lines must follow the heading directly. The whole tree starts with the root,
    // marked (ROOT), while a branch starts with its own name after a backslash.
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
  // This has to run before PRINTER.INF is written below: it shows that with no choice stored the
  // command fails instead of taking some printer.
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
  // The definition can be read but not used, which must give a message of its own, apart from the
  // one for a file that is no definition at all.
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
    // The printout is not removed between rows, because none of them may create it. The row that
    // sends LPT1 to a path that cannot be opened does not name this file, so there only the
    // message and status tell.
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
    // The print into a file comes first, as its bytes are what the queue must receive.
    ASSERT_EQ(Print(args).status, 0);
    std::string want = Printed_Bytes(Printout());
    // The server keeps the jobs of earlier rounds, so the new one is counted from here.
    size_t before = server.DoneJobs().size();
    Cli_Result r = Print(args, queue);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(server.WaitJobs(before + 1, 20000));
    // Two copies must arrive as one job; a job for each copy would make this before + 2.
    EXPECT_EQ(server.DoneJobs().size(), before + 1);
    EXPECT_EQ(server.JobBytes(server.DoneJobs().back()), want);
  }
  // The queue is paused last, because the rounds above need it to take jobs.
  ASSERT_TRUE(server.Tool({"cupsdisable", CupsServer::kQueue}));
  Cli_Result paused = Print({"print-tree", "--printer", "test.pd", "ref.clf"}, queue);
  EXPECT_EQ(paused.status, 1);
  EXPECT_NE(paused.err.find("The printer is off line."), std::string::npos) << paused.err;
}

// SIGINT while printing: the print stops at its next line, the printer gets
// what was printed so far and nothing else, and the exit status says so.
TEST_F(CliPrint, SigintStopsThePrintKeepingWhatWasSent) {
  // The print must last long enough for the signal to arrive while lines are still being sent;
  // 40000 lines give it that time.
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "line " + std::to_string(i) + "\r\n";
  c.File("long.txt", text);
  ASSERT_EQ(Run({"protect", "--keep", "--password-file", "pw", "long.txt", "long.clf"}).status, 0);
  ASSERT_EQ(Print({"print", "--printer", "test.pd", "long.clf", "long.txt"}).status, 0);
  std::string whole = Printed_Bytes(Printout());
  std::remove(Printout().c_str());
  // Print has no way to pass a watch function, so its environment is set up again here.
  Cli_Run_Options options;
  options.env = {"DOS_LPT1=file:" + Printout(), "XDG_CONFIG_HOME=" + (c / "config")};
  bool sent = false;
  options.watch = [&](const std::string&) {
    struct stat st;
    // Wait until the printout exists and holds at least 4096 bytes, so that some lines are out
    // before the stop. The flag keeps the signal to a single one.
    if (sent || stat(Printout().c_str(), &st) != 0 || st.st_size < 4096) return 0;
    sent = true;
    return SIGINT;
  };
  Cli_Result r = Run(
      {"print", "--password-file", "pw", "--printer", "test.pd", "long.clf", "long.txt"}, options);
  // If the print ended before the signal was sent, the checks below would say nothing about
  // stopping.
  ASSERT_TRUE(sent);
  EXPECT_EQ(r.status, kExitInterrupted) << r.err;
  std::string part = Printed_Bytes(Printout());
  EXPECT_LT(part.size(), whole.size());
  // The lines up to the stop as the whole print has them; then the page is
  // fed out and the printer reset, as after a copy.
  size_t last = part.rfind("  line ");
  ASSERT_NE(last, std::string::npos);
  // Two is the length of "\r\n", so the last printed line is compared together with its end.
  size_t lines_end = part.find("\r\n", last) + 2;
  EXPECT_EQ(part.substr(0, lines_end), whole.substr(0, lines_end));
  std::string rest = part.substr(lines_end);
  const std::string reset =
      "\x1b"
      "F\x1b-0";
  // Each round removes one reset and searches again from the start; the text gets shorter every
  // time, so the loop ends. What is left may be line ends only, so a message or half a line sent
  // after the stop would show.
  for (size_t at = rest.find(reset); at != std::string::npos; at = rest.find(reset))
    rest.erase(at, reset.size());
  EXPECT_EQ(rest.find_first_not_of("\r\n"), std::string::npos) << testing::PrintToString(rest);
  // Whole pages of 66 line feeds: the page broken off is still fed to its end.
  EXPECT_EQ(Count(part, "\n") % 66, 0u);
}

}  // namespace
