#include "platform/term/signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace {

volatile sig_atomic_t g_breaks = 0;
void CountBreak() {
  g_breaks = g_breaks + 1;
}

class BreakSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    g_breaks = 0;
    ASSERT_EQ(Sig_InstallBreak(CountBreak), 0);
  }
  void TearDown() override {
    Sig_Enable(1);
    Sig_RestoreBreak();
  }
};

TEST_F(BreakSignals, EachBreakSignalRunsTheHandler) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    int before = g_breaks;
    raise(sig);
    EXPECT_EQ(g_breaks, before + 1) << sig;
    struct sigaction sa;
    sigaction(sig, nullptr, &sa);
    EXPECT_TRUE(sa.sa_flags & SA_RESTART) << sig;  // reads are not cut short
  }
}

TEST_F(BreakSignals, DisabledBreaksWaitUntilEnabled) {
  EXPECT_EQ(Sig_Enable(0), 1);
  raise(SIGINT);
  EXPECT_EQ(g_breaks, 0);
  EXPECT_EQ(Sig_Enable(0), 0);  // already disabled
  EXPECT_EQ(Sig_Enable(1), 0);
  EXPECT_EQ(g_breaks, 1);
  EXPECT_EQ(Sig_Enable(1), 1);
}

TEST_F(BreakSignals, RaiseBreakCallsTheHandlerDirectly) {
  Sig_RaiseBreak();
  EXPECT_EQ(g_breaks, 1);
}

TEST_F(BreakSignals, RestorePutsBackTheDefaults) {
  Sig_RestoreBreak();
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction sa;
    sigaction(sig, nullptr, &sa);
    EXPECT_EQ(sa.sa_handler, SIG_DFL) << sig;
  }
  Sig_RaiseBreak();  // no handler: nothing happens
  EXPECT_EQ(g_breaks, 0);
}

int g_pipe = -1;
void RestoreMarker() {
  if (write(g_pipe, "R", 1) < 0) _exit(99);
}

// Runs body in a child and returns what the restore hook wrote and how it ended.
std::string RunChild(void (*body)(), int* status) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    g_pipe = fds[1];
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    Sig_InstallEmergencyRestore(RestoreMarker);
    body();
    _exit(98);
  }
  close(fds[1]);
  std::string got;
  char c;
  while (read(fds[0], &c, 1) == 1) got += c;
  close(fds[0]);
  waitpid(pid, status, 0);
  return got;
}

TEST(EmergencyRestore, FatalSignalsRestoreThenDieOfTheSignal) {
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT}) {
    static int which;
    which = sig;
    int status = 0;
    std::string got = RunChild([] { raise(which); }, &status);
    EXPECT_EQ(got, "R") << sig;
    ASSERT_TRUE(WIFSIGNALED(status)) << sig;
    EXPECT_EQ(WTERMSIG(status), sig);
  }
}

TEST(EmergencyRestore, NormalExitRestores) {
  int status = 0;
  std::string got = RunChild([] { exit(3); }, &status);
  EXPECT_EQ(got, "R");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

}  // namespace
