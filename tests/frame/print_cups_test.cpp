// Print File to LPT1 on a private CUPS queue: the printer's messages follow
// the queue, Enter retries, Esc gives up, and a job that prints holds the
// engine's bytes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/frame/program_run.h"
#include "tests/support/build_dir.h"
#include "tests/support/container_fixture.h"
#include "tests/support/cups_server.h"
#include "tests/support/key_bytes.h"
#include "tests/support/printer_fixture.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

bool On_Screen(const std::string& text) {
  return Screen_Find(text, nullptr, nullptr);
}

// The step after the one that starts a print waits for its end.
constexpr int kPrinted = 1;
// A job ends 5 s after its last byte; the filter may take a moment more.
constexpr int kJobWaitMs = 20000;
constexpr int kJobCompleted = 9;

const char kOffLine[] = "The printer is off line.";
const char kNotConnected[] = "The printer is off / printer not connected.";
const char kRetryKeys[] = "   Enter Retry   Esc Abort";
const char kAnyKey[] = "   Any key Continue";

// A cupsd whose command line names the server's folder.
bool Cupsd_Running(const std::string& dir) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::string cmdline((std::istreambuf_iterator<char>(in)), {});
    if (cmdline.find("cupsd") != std::string::npos && cmdline.find(dir) != std::string::npos)
      return true;
  }
  return false;
}

// The job of the first print of TOP\A.TXT ("hello"): the printer reset at
// the open and before the copy, the heading centred in bold (its three new
// lines count in its width), the text at the left limit, the page filled
// with new lines, and the reset that ends the print.
std::string Expected_Job() {
  const std::string reset =
      "\x1b"
      "F\x1b-0";
  std::string job = reset + reset + std::string(27, ' ') +
                    "\x1b"
                    "EContents of File: TOP\\A.TXT\x1b"
                    "F\n\r\n\r\n\r  hello\r";
  for (int line = 4; line <= 66; ++line) job += "\n\r";
  return job + reset;
}

class PrintCups : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(server_.Start(&why)) << why;
    prog_ = folder_.path();
    for (const char* name : {"cfs_c.nvw", "cofr_c.hlp", "cofr_m.hlp"})
      fs::copy_file(Build_File(name), prog_ + "/" + name);
    std::ofstream(prog_ + "/cofferlok").put('\0');
    setenv("XDG_CONFIG_HOME", (prog_ + "/config").c_str(), 1);
    setenv("DOS_LPT1", (std::string("cups:") + CupsServer::kQueue).c_str(), 1);
    run_.set_program_dir(prog_);
    mkdir((c() + "/PD").c_str(), 0755);
    Write_Printer_Def(c() + "/PD/TEST.PD", Test_Printer_Def());
    Write_Printer_Inf(prog_, "C:\\PD\\", "TEST");
    Put_Reference_Container(c() + "/SECURE.CLF");
  }
  void TearDown() override {
    std::string dir = fs::path(server_.OutputPath()).parent_path();
    server_.Stop();
    EXPECT_FALSE(Cupsd_Running(dir)) << "no cupsd is left";
    unsetenv("DOS_LPT1");
    unsetenv("XDG_CONFIG_HOME");
  }
  const std::string& c() { return run_.drive_c(); }
  bool Queue(const char* tool) { return server_.Tool({tool, CupsServer::kQueue}); }

  // Print File, drive C:'s root, SECURE.CLF, TOP, A.TXT: the copies panel.
  void Open_Copies_Panel() {
    auto& t = run_.term();
    t.type("p", kAfterSplashMs);
    t.type(kEnter);
    t.type(kEnter);
    t.type(kEnter);
    t.type(kEnter);
    t.type(kRight);
    t.type(kEnter);
    t.type("Open Sesame\r");
    t.type(kEnter);
    t.type(kEnter);
  }
  // The message of a status with group 9's lines and its own key line.
  static bool Status_Message(const char* first) {
    return On_Screen(first) && On_Screen("There is a problem with the printer.") &&
           On_Screen("<ENTER> key to retry or press the <ESC> key to abort.") &&
           Screen_Text(24).rfind(kRetryKeys, 0) == 0;
  }
  // From the copies panel: back to the bar, and out of the program.
  void Leave() {
    auto& t = run_.term();
    for (int i = 0; i < 4; ++i) t.type(kEsc);
    t.type(kEnter);
  }

  CupsServer server_;
  ProgramRun run_;
  Temp_Folder folder_{"cofferlok-cups"};
  std::string prog_;
};

}  // namespace

// Paused: the message, and again after Enter; enabled: Enter prints. Then
// the server stops: not connected, and Esc gives the print up.
TEST_F(PrintCups, MessagesFollowTheQueueAndEnterRetries) {
  auto& t = run_.term();
  bool paused = false, still = false, printed = false, gone = false, given_up = false;
  Open_Copies_Panel();
  t.when_idle([&] { ASSERT_TRUE(Queue("cupsdisable")); });
  t.type(kF10);
  t.when_idle(
      [&] {
        paused = Status_Message(kOffLine);
        EXPECT_TRUE(paused) << Screen_Dump();
      },
      kPrinted);
  t.type(kEnter);
  t.when_idle([&] {
    still = Status_Message(kOffLine) && server_.DoneJobs().empty();
    EXPECT_TRUE(still) << Screen_Dump();
    ASSERT_TRUE(Queue("cupsenable"));
  });
  t.type(kEnter);
  t.when_idle(
      [&] {
        EXPECT_TRUE(On_Screen("Successful File Print")) << Screen_Dump();
        EXPECT_FALSE(On_Screen(kOffLine));
        EXPECT_EQ(Screen_Text(24).rfind(kAnyKey, 0), 0u) << "the outcome waits for any key";
        // The port ends the job once output stops.
        ASSERT_TRUE(server_.WaitJobs(1, kJobWaitMs));
        int job = server_.DoneJobs().back();
        EXPECT_EQ(server_.JobBytes(job), Expected_Job())
            << testing::PrintToString(server_.JobBytes(job));
        for (int i = 0; i < 250 && server_.JobState(job) != kJobCompleted; ++i) usleep(20000);
        EXPECT_EQ(server_.JobState(job), kJobCompleted);
        printed = true;
      },
      kPrinted);
  t.type(" ");     // back to the tree
  t.type(kEnter);  // TOP
  t.type(kEnter);  // A.TXT again
  t.when_idle([&] { server_.Stop(); });
  t.type(kF10);
  t.when_idle(
      [&] {
        gone = Status_Message(kNotConnected);
        EXPECT_TRUE(gone) << Screen_Dump();
      },
      kPrinted);
  t.type(kEsc);
  t.when_idle([&] {
    given_up = On_Screen("UN-Successful File Print") && On_Screen("Press any key....");
    EXPECT_TRUE(given_up) << Screen_Dump();
  });
  t.type(" ");
  Leave();
  EXPECT_EQ(run_.run(), 0);
  EXPECT_TRUE(paused && still && printed && gone && given_up);
}

// Esc at the off-line message: nothing printed and no job made.
TEST_F(PrintCups, EscWhilePausedGivesUpWithoutAJob) {
  auto& t = run_.term();
  bool given_up = false, panel = false;
  ASSERT_TRUE(Queue("cupsdisable"));
  Open_Copies_Panel();
  t.type(kF10);
  t.when_idle([&] { EXPECT_TRUE(Status_Message(kOffLine)) << Screen_Dump(); }, kPrinted);
  t.type(kEsc);
  t.when_idle([&] {
    given_up = On_Screen("UN-Successful File Print");
    EXPECT_TRUE(given_up) << Screen_Dump();
  });
  t.type(" ");
  t.when_idle([&] {
    panel = On_Screen("Number of Copies:") && !On_Screen("UN-Successful File Print");
    EXPECT_TRUE(panel) << Screen_Dump();
  });
  Leave();
  EXPECT_EQ(run_.run(), 0);
  EXPECT_TRUE(given_up && panel);
  ASSERT_TRUE(Queue("cupsenable"));
  EXPECT_FALSE(server_.WaitJobs(1, 1000));
  EXPECT_EQ(server_.JobState(1), 0) << "no job was made";
}
