// list, cat and verify of the real program on the reference containers, and
// what every verb shares: usage, help, passwords, paths.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cofferlok/cli_args.h"
#include "tests/cofferlok/cli_fixture.h"
#include "tests/support/unrestorable_containers.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The 130 bytes stored as SUB~1\B.BIN in the reference containers.
std::string Reference_B_Bin() {
  // Unsigned 32-bit arithmetic wraps, so the seed is 18581050328 modulo 2^32, which is 1401181144.
  // Each round steps the generator first and then keeps bits 16 to 23 of the new value, so the
  // seed itself gives no byte. The steps, the seed and the length must stay as they are: the
  // fixtures hold these very bytes.
  std::string b(130, '\0');
  uint32_t x = 7 * 2654435761u + 1;
  for (char& ch : b) {
    x = x * 1103515245u + 12345u;
    ch = static_cast<char>(x >> 16);
  }
  return b;
}

// Each fixture opens with the password in pw. The legacy one has to be told apart by its file name
// where names are compared, as it lists DOS names only.
const char* const kFixtures[] = {"reference_legacy.hex", "reference_secure.hex",
                                 "reference_secure_poly1305.hex"};

using CliRead = CliDrive;

// No ref.clf is put on the drive here. A missing container ends with status 1, so the usage status
// shows that the arguments are judged before a container is looked for. An unknown verb has no
// usage line of its own and gets that of kMenus.
TEST_F(CliRead, BadUsageExitsTwoWithTheVerbsUsageLine) {
  struct Case {
    std::vector<std::string> args;
    Cli_Verb verb;
  } cases[] = {
      {{"frob"}, Cli_Verb::kMenus},
      {{"list"}, Cli_Verb::kList},
      {{"cat", "ref.clf", "a", "b"}, Cli_Verb::kCat},
      {{"verify", "--keep", "ref.clf"}, Cli_Verb::kVerify},
      {{"unprotect", "--yes", "--no", "ref.clf", "out"}, Cli_Verb::kUnprotect},
      {{"protect", "src", "box.zip"}, Cli_Verb::kProtect},
  };
  for (const Case& k : cases) {
    Cli_Result r = Run(k.args);
    EXPECT_EQ(r.status, kExitUsage) << k.args[0];
    EXPECT_TRUE(Has(r.err, std::string("Usage: ") + Cli_Usage(k.verb))) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(CliRead, HelpListsTheVerbsAndVersionNamesTheProgram) {
  Cli_Result help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  // The expected text comes from Cli_Usage itself, so the help must repeat each verb's usage line
  // word for word.
  for (Cli_Verb v : {Cli_Verb::kProtect, Cli_Verb::kUnprotect, Cli_Verb::kList, Cli_Verb::kCat,
                     Cli_Verb::kVerify})
    EXPECT_TRUE(Has(help.out, Cli_Usage(v))) << Cli_Usage(v);
  // 130 is no option but the exit status of an interrupted run, which the help has to mention as
  // well.
  for (const char* option : {"--password-file", "--yes", "--no", "--keep", "130"})
    EXPECT_TRUE(Has(help.out, option)) << option;
  Cli_Result version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("cofferlok ") + COFFERLOK_VERSION + "\n");
  // neither needs the drives
  Cli_Run_Options broken;
  // Run would add a valid DOS_DRIVES after this one, so the program is started through
  // Run_Cofferlok directly.
  broken.env = {"DOS_DRIVES=C=relative"};
  EXPECT_EQ(Run_Cofferlok({"--version"}, broken).status, 0);
}

TEST_F(CliRead, ListShowsTheStoredTreeWithHostNames) {
  // The size is right-aligned in ten columns, with <DIR> in its place for a directory. Top carries
  // no date: zero date and time words read as 1980-00-00 00:00:00, since DOS counts years from
  // 1980 and month and day stay 0.
  const std::string secure =
      "     <DIR>  1980-00-00 00:00:00  ----  Top/\n"
      "         5  2025-01-01 12:00:00  ---A  Top/a.txt\n"
      "     <DIR>  2025-01-01 12:00:00  ----  Top/Sub Directory/\n"
      "       130  2025-01-01 12:00:00  ---A  Top/Sub Directory/b.bin\n";
  const std::string legacy =  // no name table: the DOS names
      "     <DIR>  1980-00-00 00:00:00  ----  TOP/\n"
      "         5  2025-01-01 12:00:00  ---A  TOP/A.TXT\n"
      "     <DIR>  2025-01-01 12:00:00  ----  TOP/SUB~1/\n"
      "       130  2025-01-01 12:00:00  ---A  TOP/SUB~1/B.BIN\n";
  for (const char* fixture : kFixtures) {
    Put_Fixture(fixture, "ref.clf");
    Cli_Result r = Run({"list", "--password-file", "pw", "ref.clf"});
    EXPECT_EQ(r.status, 0) << fixture << r.err;
    // The whole output is compared, so an extra line, another order or a shifted column fails too.
    // Both secure fixtures must give the same text.
    EXPECT_EQ(r.out, std::string(fixture) == "reference_legacy.hex" ? legacy : secure) << fixture;
    EXPECT_EQ(r.err, "");
  }
}

// A path may use either separator, even both at once as in Top\SUB~1/b.bin. DOS names match in any
// case, while a host name has to match letter for letter.
TEST_F(CliRead, CatWritesOneStoredFileByHostOrDosNames) {
  struct Case {
    const char* fixture;
    const char* path;
    // A std::string keeps its length, so a zero byte among the 130 generated ones does not cut the
    // expected content short.
    std::string content;
  } cases[] = {
      {"reference_secure_poly1305.hex", "Top/a.txt", "hello"},
      {"reference_secure_poly1305.hex", "Top/Sub Directory/b.bin", Reference_B_Bin()},
      {"reference_secure.hex", "top\\sub~1\\B.BIN", Reference_B_Bin()},
      {"reference_secure.hex", "Top\\SUB~1/b.bin", Reference_B_Bin()},
      {"reference_legacy.hex", "TOP/A.TXT", "hello"},
      {"reference_legacy.hex", "top/sub~1/b.bin", Reference_B_Bin()},
  };
  for (const Case& k : cases) {
    Put_Fixture(k.fixture, "ref.clf");
    Cli_Result r = Run({"cat", "--password-file", "pw", "ref.clf", k.path});
    EXPECT_EQ(r.status, 0) << k.path << r.err;
    EXPECT_EQ(r.out, k.content) << k.path;
  }
  Put_Fixture("reference_secure_poly1305.hex", "ref.clf");
  // Paths count from the container's root and nothing is searched for: a.txt alone is not found
  // although Top/a.txt exists. "sub directory" is neither the exact host name nor the DOS name
  // SUB~1.
  struct Refusal {
    const char* path;
    const char* says;
  } refusals[] = {
      {"Top/Sub Directory", "is a stored directory"},
      {"a.txt", "holds no file a.txt"},
      {"Top/sub directory/b.bin", "holds no file"},  // host names are exact
  };
  for (const Refusal& k : refusals) {
    Cli_Result r = Run({"cat", "--password-file", "pw", "ref.clf", k.path});
    EXPECT_EQ(r.status, 1) << k.path;
    EXPECT_TRUE(Has(r.err, k.says)) << r.err;
    // A refusal must leave standard output empty, or a caller that redirects it would take the
    // text for file content.
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(CliRead, VerifyTellsSoundDamagedAndWrongPasswordApart) {
  for (const char* fixture : kFixtures) {
    Put_Fixture(fixture, "ref.clf");
    Cli_Result r = Run({"verify", "--password-file", "pw", "ref.clf"});
    EXPECT_EQ(r.status, 0) << fixture << r.err;
    // 135 bytes are the 5 of a.txt and the 130 of b.bin; the two directories are Top and the one
    // inside it.
    EXPECT_TRUE(Has(r.out, "ref.clf: sound: 2 files, 2 directories, 135 bytes")) << r.out;
  }
  struct Case {
    size_t offset;  // from the start; past the size counts from the end
    const char* says;
  } cases[] = {
      {3, "wrong password"},    // the salt: the password no longer fits
      {20, "wrong password"},   // the verifier
      {40, "damaged"},          // the first entry
      {200, "damaged"},         // inside a content
      {~size_t{0}, "damaged"},  // the last byte of the check value
  };
  for (const Case& k : cases) {
    // Put_Fixture takes a plain function pointer, which a lambda with captures cannot become. A
    // static local needs no capture, so it carries the offset into the edit and is set anew for
    // each case.
    static size_t offset;
    offset = k.offset;
    // XOR with a nonzero value always changes the byte, whatever it was. An offset past the end is
    // clamped to the last byte, so ~size_t{0} becomes size() - 1.
    Put_Fixture("reference_secure_poly1305.hex", "ref.clf",
                [](std::string* b) { (*b)[offset < b->size() ? offset : b->size() - 1] ^= 0x20; });
    Cli_Result r = Run({"verify", "--password-file", "pw", "ref.clf"});
    EXPECT_EQ(r.status, 1) << k.offset;
    EXPECT_EQ(r.out, std::string("ref.clf: ") + k.says + "\n") << k.offset;
  }
}

// "damaged" is the verdict where the format was recognised but the content fails its check; "not
// verified" is for a file whose format or key profile the program does not know. Cutting to 40
// bytes still leaves enough to recognise the format, cutting to 20 does not.
TEST_F(CliRead, VerifySaysInOneLineWhyAContainerIsRefused) {
  struct Case {
    void (*edit)(std::string*);
    const char* out;  // the verdict
    const char* err;  // why
  } cases[] = {
      {[](std::string* b) { (*b)[200] ^= 0x20; }, "damaged",
       "damaged: its check value does not match (changed, damaged, cut short or added to since "
       "it was protected)"},
      {[](std::string* b) { b->resize(b->size() - 1); }, "damaged",
       "damaged: its check value does not match (changed, damaged, cut short or added to since "
       "it was protected)"},
      {[](std::string* b) { b->resize(40); }, "damaged",
       "damaged: cut short (too short for its header and check value)"},
      {[](std::string* b) { b->resize(20); }, "not verified", "not a Cofferlok file: too short"},
      {[](std::string* b) { (*b)[32] = static_cast<char>(0xBF); }, "not verified",
       "unknown key profile 15: made by a newer program?"},
      {[](std::string* b) { (*b)[32] = 'x'; }, "not verified",
       "not a Cofferlok file of a known format"},
  };
  for (const Case& k : cases) {
    // The fixture is written afresh for each case, so the edits never add up.
    Put_Fixture("reference_secure_poly1305.hex", "ref.clf", k.edit);
    Cli_Result r = Run({"verify", "--password-file", "pw", "ref.clf"});
    EXPECT_EQ(r.status, 1) << k.err;
    // Comparing both streams whole proves one line on each: the bare verdict on standard output
    // for scripts, the reason on standard error.
    EXPECT_EQ(r.out, std::string("ref.clf: ") + k.out + "\n");
    EXPECT_EQ(r.err, std::string("cofferlok: ref.clf: ") + k.err + "\n");
  }
  Put_Fixture("reference_secure_poly1305.hex", "ref.clf");
  // Only the case of one letter differs from the fixture's password, so this also shows that case
  // counts.
  c.File("bad", "Open sesame\n");
  Cli_Result r = Run({"verify", "--password-file", "bad", "ref.clf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "ref.clf: wrong password\n");
  EXPECT_EQ(r.err, "cofferlok: ref.clf: wrong password\n");
}

TEST_F(CliRead, VerifyRefusesWhatUnprotectCouldNotRestore) {
  for (const Unrestorable_Case& k : Unrestorable_Cases()) {
    // The container has to be written before the run means anything; otherwise a refusal could
    // come from a missing box.clf.
    ASSERT_TRUE(Write_Unrestorable(k, c / "box.clf")) << k.what;
    Cli_Result r = Run({"verify", "--password-file", "pw", "box.clf"});
    EXPECT_EQ(r.status, 1) << k.what;
    // One line each: the verdict, and why in the program's own form.
    EXPECT_EQ(r.out.rfind("box.clf: cannot be restored: ", 0), 0u) << r.out;
    // With the line end appended, the reason must close the line and nothing may follow it there.
    EXPECT_TRUE(Has(r.out, std::string(k.says) + "\n")) << r.out;
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins with this prefix.
    EXPECT_EQ(r.err.rfind("cofferlok: box.clf: cannot be restored: ", 0), 0u) << r.err;
    EXPECT_TRUE(Has(r.err, std::string(k.says) + "\n")) << r.err;
  }
}

TEST_F(CliRead, WrongPasswordFromAFileFailsAtOnce) {
  Put_Fixture("reference_secure_poly1305.hex", "ref.clf");
  c.File("bad", "Open sesame\n");
  // The loop copies each list because the next step inserts into it, and the elements of an
  // initializer list are const.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"list", "ref.clf"}, {"cat", "ref.clf", "Top/a.txt"}}) {
    // The option goes right behind the verb, giving for example: list --password-file bad ref.clf.
    args.insert(args.begin() + 1, {"--password-file", "bad"});
    Cli_Result r = Run(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_TRUE(Has(r.err, "cofferlok: ref.clf: wrong password")) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// Only the first line counts, so a file that starts with an empty line fails even with the right
// password on its second. A carriage return and the blanks around the text are dropped; what
// remains must be 1 to 32 characters without a tab, which is why 33 letters are refused.
TEST_F(CliRead, PasswordFileFollowsThePanelsRules) {
  Put_Fixture("reference_secure_poly1305.hex", "ref.clf");
  struct Case {
    std::string first_line;
    int status;
  } cases[] = {
      {"Open Sesame\r\nsecond line", 0},
      {"  Open Sesame   \n", 0},  // blanks around it are not part of it
      {"Open Sesame", 0},         // no line end
      {"", 1},
      {"\nOpen Sesame\n", 1},
      {"     \n", 1},
      {std::string(33, 'x') + "\n", 1},
      {"Open\tSesame\n", 1},
  };
  for (const Case& k : cases) {
    c.File("try", k.first_line);
    Cli_Result r = Run({"list", "--password-file", "try", "ref.clf"});
    EXPECT_EQ(r.status, k.status) << testing::PrintToString(k.first_line) << r.err;
    if (k.status) {
      // This message differs from "wrong password": the line was refused for its form, not tried
      // on the container.
      EXPECT_TRUE(Has(r.err, "of try is no password")) << r.err;
    }
  }
  Cli_Result missing = Run({"list", "--password-file", "missing", "ref.clf"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(Has(missing.err, "cannot read the password file missing")) << missing.err;
}

// The run has neither a terminal nor a password file, so it must fail with a hint instead of
// waiting for input.
TEST_F(CliRead, WithoutPasswordFileAndTerminalNothingIsAsked) {
  Put_Fixture("reference_secure_poly1305.hex", "ref.clf");
  Cli_Result r = Run({"list", "ref.clf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "a password is needed: give --password-file F")) << r.err;
}

TEST_F(CliRead, TerminalAsksWithoutEchoUpToThreeTimes) {
  Put_Fixture("reference_secure_poly1305.hex", "ref.clf");
  Cli_Run_Options twice;
  twice.terminal = true;
  // Each pair is a text to wait for on the terminal and the keys to type once it shows. The same
  // prompt twice means that the second answer waits for the second question.
  twice.typed = {{"Enter Password to Read CLF: ", "guess\n"},
                 {"Enter Password to Read CLF: ", std::string(kFixturePassword) + "\n"}};
  Cli_Result r = Run({"list", "ref.clf"}, twice);
  EXPECT_EQ(r.status, 0) << r.err << r.tty;
  EXPECT_TRUE(Has(r.out, "Top/Sub Directory/b.bin"));
  EXPECT_TRUE(Has(r.tty, "Wrong password; try again."));
  EXPECT_FALSE(Has(r.tty, "guess"));
  EXPECT_FALSE(Has(r.tty, kFixturePassword));

  Cli_Run_Options wrong;
  wrong.terminal = true;
  // Three wrong answers use up the attempts. The last message is then "Wrong password." without
  // the offer to try again, and verify still prints its verdict on standard output.
  for (int i = 0; i < 3; ++i) wrong.typed.push_back({"Enter Password to Read CLF: ", "guess\n"});
  r = Run({"verify", "ref.clf"}, wrong);
  EXPECT_EQ(r.status, 1) << r.tty;
  EXPECT_EQ(r.out, "ref.clf: wrong password\n");
  EXPECT_TRUE(Has(r.tty, "Wrong password.\r\n"));

  // a bad one is refused on the spot, and Ctrl-D ends the asking
  Cli_Run_Options bad;
  bad.terminal = true;
  // Blanks are trimmed, so three of them leave an empty password, which is refused by its form.
  // The prompt then returns and Ctrl-D answers it.
  bad.typed = {{"Enter Password to Read CLF: ", "   \n"}, {"Read CLF: ", "\x04"}};
  r = Run({"list", "ref.clf"}, bad);
  EXPECT_EQ(r.status, 1) << r.tty;
  EXPECT_TRUE(Has(r.tty, "That password is invalid: 1 to 32 characters")) << r.tty;
}

TEST_F(CliRead, BreakWhileThePasswordIsAskedGivesTheEchoBackAndExits130) {
  Put_Fixture("reference_secure_poly1305.hex", "ref.clf");
  Cli_Run_Options options;
  options.terminal = true;
  options.typed = {{"Read CLF: ", "\x03"}};  // Ctrl-C as the terminal sends it
  // stty reports on the same terminal after the program has ended, and its report arrives in
  // r.out.
  options.then = "stty -a";
  Cli_Result r = Run({"list", "ref.clf"}, options);
  EXPECT_EQ(r.status, kExitInterrupted) << r.tty;
  // The blanks matter: with echo off stty prints "-echo", which does not contain " echo ".
  EXPECT_TRUE(Has(r.out, " echo ")) << r.out;
  EXPECT_TRUE(Has(r.out, " icanon ")) << r.out;
  EXPECT_FALSE(Has(r.out, "Top")) << r.out;
}

TEST_F(CliRead, PathsAreHostPathsAndAFolderOnNoDriveGetsOne) {
  TempDir elsewhere;
  elsewhere.Dir("deep");
  std::string bytes = Container_Fixture("reference_secure_poly1305.hex");
  std::ofstream(elsewhere / "Ref Box.clf", std::ios::binary) << bytes;
  Cli_Run_Options from_deep;
  from_deep.cwd = elsewhere / "deep";  // a working directory on no drive
  for (const std::string& path : {elsewhere / "Ref Box.clf", std::string("../Ref Box.clf")}) {
    // The password file needs its full path here, since a relative one would be looked for in the
    // working directory, which is not C:'s folder.
    Cli_Result r = Run({"cat", "--password-file", c / "pw", path, "Top/a.txt"}, from_deep);
    EXPECT_EQ(r.status, 0) << path << r.err;
    EXPECT_EQ(r.out, "hello");
  }
  // The link leads to the container that was just read without trouble, so the refusal can only be
  // about the link itself.
  ASSERT_EQ(symlink((elsewhere / "Ref Box.clf").c_str(), (c / "link.clf").c_str()), 0);
  struct Case {
    std::string path;
    const char* says;
  } cases[] = {
      {"link.clf", "link.clf: is a symbolic link"},
      {"none.clf", "none.clf: No such file or directory"},
      {"no/dir.clf", "no/dir.clf: No such file or directory"},
      {".", ".: is no file"},
  };
  for (const Case& k : cases) {
    Cli_Result r = Run({"list", "--password-file", "pw", k.path});
    EXPECT_EQ(r.status, 1) << k.path;
    EXPECT_TRUE(Has(r.err, k.says)) << r.err;
  }
}

}  // namespace
