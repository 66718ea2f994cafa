// The password of the real program: typed on its terminal (never shown,
// whenever it is typed) and read from a file that may never end a line or
// never write at all.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cofferlok/cli_args.h"
#include "tests/cofferlok/cli_fixture.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

using CliPassword = CliDrive;

// A program that still runs after this many calls of the watch (about
// milliseconds) is killed, so that a hang fails the test instead of
// stopping the run.
constexpr int kHangCalls = 20000;

TEST_F(CliPassword, KeysTypedWhileAPasswordIsCheckedAreNeverEchoed) {
  Put_Fixture("reference_secure_poly1305.hex", "ref.clf");
  Cli_Run_Options options;
  options.terminal = true;
  // Each line after the first is typed once the line before was read
  // (its line end shown), so while that one is being checked.
  options.typed = {{"Enter Password to Read CLF: ", "guess\n"},
                   {"\r\n", std::string(kFixturePassword) + "\n"},
                   {"Wrong password; try again.\r\nEnter Password to Read CLF: ",
                    std::string(kFixturePassword) + "\n"},
                   {"\r\n", "typed ahead\n"}};
  options.then = "stty -a";
  Cli_Result r = Run({"list", "ref.clf"}, options);
  EXPECT_EQ(r.status, 0) << r.err << r.tty;
  EXPECT_TRUE(Has(r.out, "Top/Sub Directory/b.bin")) << r.out;
  EXPECT_FALSE(Has(r.tty, kFixturePassword)) << r.tty;
  EXPECT_FALSE(Has(r.tty, "guess")) << r.tty;
  EXPECT_FALSE(Has(r.tty, "typed ahead")) << r.tty;
  // and the terminal has its echo back at the end
  EXPECT_TRUE(Has(r.out, " echo ")) << r.out;
  EXPECT_TRUE(Has(r.out, " icanon ")) << r.out;
}

TEST_F(CliPassword, CtrlDAtThePromptEndsWithALineSayingSo) {
  Put_Fixture("reference_secure_poly1305.hex", "ref.clf");
  for (const char* typed : {"\x04", "abc\x04"}) {
    for (const char* verb : {"list", "verify"}) {
      Cli_Run_Options options;
      options.terminal = true;
      options.typed = {{"Enter Password to Read CLF: ", typed}};
      int calls = 0;
      options.watch = [&](const std::string&) { return ++calls == kHangCalls ? SIGKILL : 0; };
      Cli_Result r = Run({verb, "ref.clf"}, options);
      EXPECT_EQ(r.status, 1) << verb << r.tty;
      EXPECT_EQ(r.err, "cofferlok: no password was typed; nothing was done\n") << verb;
      EXPECT_FALSE(Has(r.tty, "abc")) << r.tty;
    }
  }
  // A new container's password: at either prompt.
  c.File("note.txt", "kept\n");
  for (const char* second : {"\x04", "abc\x04"}) {
    Cli_Run_Options options;
    options.terminal = true;
    options.typed = {{"Enter Password to protect CLF: ", "secret\n"},
                     {"The same password again: ", second}};
    int calls = 0;
    options.watch = [&](const std::string&) { return ++calls == kHangCalls ? SIGKILL : 0; };
    Cli_Result r = Run({"protect", "note.txt", "note.clf"}, options);
    EXPECT_EQ(r.status, 1) << r.tty;
    EXPECT_EQ(r.err, "cofferlok: no password was typed; nothing was done\n");
    EXPECT_FALSE(c.Exists("note.clf"));
    EXPECT_EQ(c.Read("note.txt"), "kept\n");
  }
}

TEST_F(CliPassword, CtrlZWithoutAShellToContinueItRingsAndTheEchoStaysOff) {
  // The runner's terminal has no job-control shell: a stop would never end.
  Put_Fixture("reference_secure_poly1305.hex", "ref.clf");
  Cli_Run_Options options;
  options.terminal = true;
  options.typed = {{"Enter Password to Read CLF: ", "\x1a"},
                   {"\a", std::string(kFixturePassword) + "\n"}};
  int calls = 0;
  options.watch = [&](const std::string&) { return ++calls == kHangCalls ? SIGKILL : 0; };
  Cli_Result r = Run({"list", "ref.clf"}, options);
  EXPECT_EQ(r.status, 0) << r.err << r.tty;
  EXPECT_TRUE(Has(r.out, "Top/Sub Directory/b.bin")) << r.out;
  EXPECT_FALSE(Has(r.tty, kFixturePassword)) << r.tty;
}

// Runs a verb with a password file that never gives a line and checks how
// it ends: the watch may signal the program once it has the file open.
struct File_Case {
  const char* what;
  std::vector<std::string> args;  // "PW" stands for the password file
  int signal;                     // 0: none; it must end by itself
  int status;
  const char* says;  // part of standard error
};

TEST_F(CliPassword, APasswordFileThatNeverEndsALineIsLeftOnABreakOrAtItsBound) {
  Put_Fixture("reference_secure_poly1305.hex", "ref.clf");
  c.File("note.txt", "kept\n");
  c.File("long line", std::string(5000, 'x') + "\n");
  std::string fifo = c / "never written";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const File_Case cases[] = {
      {"/dev/zero",
       {"list", "--password-file", "/dev/zero", "ref.clf"},
       0,
       1,
       "/dev/zero has no line end in its first 1024 bytes: no password read from it"},
      {"a long line",
       {"verify", "--password-file", "long line", "ref.clf"},
       0,
       1,
       "long line has no line end in its first 1024 bytes"},
      {"fifo, SIGINT", {"list", "--password-file", fifo, "ref.clf"}, SIGINT, 130, ""},
      {"fifo, SIGTERM", {"cat", "--password-file", fifo, "ref.clf", "Top/a.txt"}, SIGTERM, 130, ""},
      {"fifo, SIGHUP", {"unprotect", "--password-file", fifo, "ref.clf", "."}, SIGHUP, 130, ""},
      {"fifo, protect",
       {"protect", "--password-file", fifo, "note.txt", "note.clf"},
       SIGINT,
       130,
       ""},
  };
  for (const File_Case& k : cases) {
    int writer = -1, calls = 0;
    bool sent = false;
    Cli_Run_Options options;
    options.watch = [&](const std::string&) {
      if (++calls == kHangCalls) return SIGKILL;
      if (!k.signal || sent) return 0;
      // A writer can open the FIFO only once the program is its reader;
      // it never writes.
      if (writer < 0) writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer < 0) return 0;
      sent = true;
      return k.signal;
    };
    Cli_Result r = Run(k.args, options);
    if (writer >= 0) close(writer);
    EXPECT_EQ(r.status, k.status) << k.what << ": " << r.err;
    EXPECT_TRUE(Has(r.err, k.says)) << k.what << ": " << r.err;
  }
  EXPECT_FALSE(c.Exists("note.clf"));
  EXPECT_EQ(c.Read("note.txt"), "kept\n");
}

}  // namespace
