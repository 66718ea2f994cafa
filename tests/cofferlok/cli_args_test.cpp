/*
 * Drives Cli_Parse with tables of argument lists and compares the command it fills in, or the exit
 * code and error text it returns. Accepted lines must give kExitDone and exact field values;
 * refused ones must give kExitUsage and a message holding a given fragment. The last test feeds
 * the verb left by a refused parse to Cli_Usage, which is how the right usage line is chosen. No
 * container or printer file is needed, as only the words themselves are judged.
 */
#include "cofferlok/cli_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Each row gives the whole expected command, so a default counts as much as a value given: without
// --keep the flag is false, without --yes or --no the answer is kAsk.
TEST(CliParse, ReadsVerbsOptionsAndOperands) {
  struct Case {
    Args args;
    Cli_Verb verb;
    bool keep;
    Cli_Answer answer;
    std::string password_file;
    Args operands;
  } cases[] = {
      {{}, Cli_Verb::kMenus, false, Cli_Answer::kAsk, "", {}},
      {{"--help"}, Cli_Verb::kHelp, false, Cli_Answer::kAsk, "", {}},
      {{"--version"}, Cli_Verb::kVersion, false, Cli_Answer::kAsk, "", {}},
      {{"protect", "--keep", "--password-file", "pw", "--yes", "src", "a.clf"},
       Cli_Verb::kProtect,
       true,
       Cli_Answer::kYes,
       "pw",
       {"src", "a.clf"}},
      // options after the operands, the = form, any case of the suffix
      {{"protect", "src", "A.CLF", "--no", "--password-file=p w"},
       Cli_Verb::kProtect,
       false,
       Cli_Answer::kNo,
       "p w",
       {"src", "A.CLF"}},
      {{"unprotect", "c.clf", "out"},
       Cli_Verb::kUnprotect,
       false,
       Cli_Answer::kAsk,
       "",
       {"c.clf", "out"}},
      {{"list", "c.clf"}, Cli_Verb::kList, false, Cli_Answer::kAsk, "", {"c.clf"}},
      // after "--" a name may look like an option; "-" alone is a name
      {{"cat", "--", "-c.clf", "--keep"},
       Cli_Verb::kCat,
       false,
       Cli_Answer::kAsk,
       "",
       {"-c.clf", "--keep"}},
      {{"cat", "c.clf", "-"}, Cli_Verb::kCat, false, Cli_Answer::kAsk, "", {"c.clf", "-"}},
      {{"verify", "--password-file", "f", "c.clf"},
       Cli_Verb::kVerify,
       false,
       Cli_Answer::kAsk,
       "f",
       {"c.clf"}},
      // --help after a verb asks for the help, whatever else is there
      {{"protect", "--help", "x"}, Cli_Verb::kHelp, false, Cli_Answer::kAsk, "", {}},
      {{"print", "c.clf", "top/a.txt"},
       Cli_Verb::kPrint,
       false,
       Cli_Answer::kAsk,
       "",
       {"c.clf", "top/a.txt"}},
      {{"print-tree", "c.clf"}, Cli_Verb::kPrintTree, false, Cli_Answer::kAsk, "", {"c.clf"}},
      {{"print-tree", "c.clf", "top/sub"},
       Cli_Verb::kPrintTree,
       false,
       Cli_Answer::kAsk,
       "",
       {"c.clf", "top/sub"}},
  };
  // Command and error are new in each round, so a field the parser fails to set cannot pass on a
  // value left by the row before.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Cli_Command command;
    std::string error;
    // ASSERT ends the whole test at the first refused row, because the fields of a refused command
    // are not worth comparing; the rows after it are then not tried.
    ASSERT_EQ(Cli_Parse(c.args, &command, &error), kExitDone) << error;
    EXPECT_EQ(command.verb, c.verb);
    EXPECT_EQ(command.keep, c.keep);
    EXPECT_EQ(command.answer, c.answer);
    EXPECT_EQ(command.password_file, c.password_file);
    // Vectors compare in order and length. For "protect --help x" the expected list is empty, so
    // an operand met on the way to the help must not stay in the command.
    EXPECT_EQ(command.operands, c.operands);
  }
}

// The rows cover unknown words, missing and extra operands, options that belong to another verb,
// options that exclude each other or come twice, and values out of range. For ".clf" the suffix is
// there but no name stands before it, and that is refused like "backup.zip".
TEST(CliParse, RefusesBadUsageWithALineSayingWhy) {
  struct Case {
    Args args;
    // A part of the message, not all of it: "given twice" serves for both --password-file and
    // --printer.
    const char* says;
  } cases[] = {
      {{"frob"}, "unknown verb \"frob\""},
      {{"--frob"}, "unknown option --frob"},
      {{"--help", "list"}, "nothing may follow --help"},
      {{"--version", "x"}, "nothing may follow --version"},
      {{"list"}, "list: missing operand"},
      {{"list", "a.clf", "b.clf"}, "list: extra operand \"b.clf\""},
      {{"cat", "a.clf"}, "cat: missing operand"},
      {{"verify", "a.clf", "x"}, "extra operand"},
      {{"protect", "src"}, "protect: missing operand"},
      {{"unprotect", "a.clf", "out", "more"}, "extra operand \"more\""},
      {{"list", "--keep", "a.clf"}, "unknown option --keep for list"},
      {{"unprotect", "--keep", "a.clf", "out"}, "unknown option --keep for unprotect"},
      {{"verify", "--yes", "a.clf"}, "unknown option --yes for verify"},
      {{"cat", "--no", "a.clf", "x"}, "unknown option --no for cat"},
      {{"protect", "-k", "src", "a.clf"}, "unknown option -k"},
      {{"protect", "--yes", "--no", "src", "a.clf"}, "--yes and --no exclude each other"},
      {{"list", "--password-file"}, "--password-file needs the name of a file"},
      {{"list", "--password-file=", "a.clf"}, "--password-file needs the name of a file"},
      {{"list", "--password-file", "a", "--password-file", "b", "c.clf"}, "given twice"},
      {{"list", ""}, "empty operand"},
      {{"protect", "src", "backup.zip"}, "must end in .CLF"},
      {{"protect", "src", ".clf"}, "must end in .CLF"},
      {{"print", "c.clf"}, "print: missing operand"},
      {{"print-tree"}, "print-tree: missing operand"},
      {{"print-tree", "c.clf", "a", "b"}, "extra operand \"b\""},
      {{"print", "--copies", "x", "c.clf", "a"}, "--copies needs a number from 0 to 999"},
      {{"print", "--copies=1000", "c.clf", "a"}, "--copies needs a number from 0 to 999"},
      {{"print", "--copies", "-1", "c.clf", "a"}, "--copies needs a number from 0 to 999"},
      {{"print", "c.clf", "a", "--copies"}, "--copies needs a number from 0 to 999"},
      {{"print-tree", "--printer=", "c.clf"}, "--printer needs a printer definition"},
      {{"print", "--printer", "a.pd", "--printer", "b.pd", "c.clf", "x"}, "given twice"},
      {{"list", "--printer", "a.pd", "c.clf"}, "unknown option --printer for list"},
      {{"cat", "--copies", "2", "c.clf", "x"}, "unknown option --copies for cat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Cli_Command command;
    std::string error;
    // EXPECT, unlike the ASSERT used for accepted lines, lets the remaining rows run after a
    // failure; the error text is still worth checking on its own.
    EXPECT_EQ(Cli_Parse(c.args, &command, &error), kExitUsage);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// Without options the printer is empty and one copy is printed. Both ends of the range are
// accepted here, 0 and 999; the refusal table holds their neighbours, -1 and 1000. Options may
// also follow the operands, as in the last row.
TEST(CliParse, PrintVerbsTakeAPrinterAndCopies) {
  struct Case {
    Args args;
    std::string printer;
    int copies;
  } cases[] = {
      {{"print", "c.clf", "a"}, "", 1},
      {{"print", "--printer", "lj.pd", "--copies", "3", "c.clf", "a"}, "lj.pd", 3},
      {{"print-tree", "--copies=0", "--printer=/x/dm.pd", "c.clf"}, "/x/dm.pd", 0},
      {{"print-tree", "c.clf", "--copies", "999"}, "", 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Cli_Command command;
    std::string error;
    ASSERT_EQ(Cli_Parse(c.args, &command, &error), kExitDone) << error;
    EXPECT_EQ(command.printer, c.printer);
    EXPECT_EQ(command.copies, c.copies);
  }
}

// The verb must be set even when the parse fails, since the caller picks the usage line by it:
// "cat a.clf" lacks an operand yet still leads to the line for cat.
TEST(CliParse, UsageLineBelongsToTheVerb) {
  Cli_Command command;
  std::string error;
  ASSERT_EQ(Cli_Parse({"cat", "a.clf"}, &command, &error), kExitUsage);
  EXPECT_STREQ(Cli_Usage(command.verb),
               "cofferlok cat [--password-file F] CONTAINER.CLF STORED-PATH");
  // The same command is used again while it still holds the verb cat. An unknown verb must replace
  // that with the general one, or the usage line for cat would come back, which has no "--help |
  // --version" in it.
  ASSERT_EQ(Cli_Parse({"frob"}, &command, &error), kExitUsage);
  EXPECT_NE(std::string(Cli_Usage(command.verb)).find("--help | --version"), std::string::npos);
}

}  // namespace
