#include "platform/term/signals.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Changed inside a signal handler and read outside it, hence the volatile sig_atomic_t.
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
    // Enabling comes first so that a break still held back meets CountBreak. After the restore it
    // would meet the default action and end the test program.
    Sig_Enable(1);
    Sig_RestoreBreak();
  }
};

TEST_F(BreakSignals, EachBreakSignalRunsTheHandler) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    int before = g_breaks;
    // raise returns only after the handler has run, so the counter can be checked at once.
    raise(sig);
    EXPECT_EQ(g_breaks, before + 1) << sig;
    struct sigaction sa;
    sigaction(sig, nullptr, &sa);
    EXPECT_TRUE(sa.sa_flags & SA_RESTART) << sig;  // reads are not cut short
  }
}

TEST_F(BreakSignals, DisabledBreaksWaitUntilEnabled) {
  // Sig_Enable returns the previous state. The held SIGINT is delivered during the later
  // Sig_Enable(1), so the count is 1 as soon as that call returns.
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
  // TearDown calls this a second time, so a repeated restore must do no harm.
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
// The hook takes no arguments, so the descriptor is global. It runs inside signal handlers and
// therefore uses only write and _exit, which are allowed there.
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
    // Reached only if the body returns, so 98 means that the signal did not end the child.
    _exit(98);
  }
  // The parent must drop its own write end, or the read loop would never see the end of the pipe
  // when the child dies.
  close(fds[1]);
  std::string got;
  char c;
  while (read(fds[0], &c, 1) == 1) got += c;
  close(fds[0]);
  waitpid(pid, status, 0);
  return got;
}

TEST(EmergencyRestore, FatalSignalsRestoreThenDieOfTheSignal) {
  std::vector<int> fatal = {SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGABRT, SIGQUIT,   SIGTRAP,
                            SIGSYS,  SIGUSR1, SIGUSR2,   SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF,
                            SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGPWR,  SIGIO,   SIGRTMIN,  SIGRTMAX};
  for (int sig : fatal) {
    // Static, because a lambda passed as a plain function pointer cannot capture; the fork copies
    // the current value into the child.
    static int which;
    which = sig;
    int status = 0;
    std::string got = RunChild([] { raise(which); }, &status);
    EXPECT_EQ(got, "R") << sig;
    ASSERT_TRUE(WIFSIGNALED(status)) << sig;
    EXPECT_EQ(WTERMSIG(status), sig);
  }
}

// A signal the program was started with ignored is left ignored.
TEST(EmergencyRestore, IgnoredSignalsStayIgnored) {
  int status = 0;
  std::string got = RunChild(
      [] {
        // RunChild has already installed the hook, so the signal is set to ignored and the hook
        // installed again, which must leave it alone. Code 7 is reached only if raise returns.
        signal(SIGUSR1, SIG_IGN);
        Sig_InstallEmergencyRestore(RestoreMarker);
        raise(SIGUSR1);
        _exit(7);
      },
      &status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(CoreDumps, ForbiddenFromStartUp) {
  // Done in a child because a lowered hard limit cannot be raised again without privilege. Exit
  // codes 1 to 4 tell which step failed.
  pid_t pid = fork();
  if (pid == 0) {
    if (Sig_ForbidCoreDumps() != 0) _exit(1);
    struct rlimit core;
    getrlimit(RLIMIT_CORE, &core);
    if (core.rlim_cur != 0 || core.rlim_max != 0) _exit(2);
    if (prctl(PR_GET_DUMPABLE) != 0) _exit(3);
    signal(SIGSEGV, SIG_DFL);  // a sanitizer's own handler would report instead
    raise(SIGSEGV);            // no core is left behind: the status says so
    _exit(4);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_FALSE(WCOREDUMP(status));
}

TEST(EmergencyRestore, NormalExitRestores) {
  int status = 0;
  // exit, unlike _exit, runs the exit handlers, and the restore must happen there once without
  // changing the status 3.
  std::string got = RunChild([] { exit(3); }, &status);
  EXPECT_EQ(got, "R");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

// How a child is placed, built in a fork: 0 when the stop would take
// effect, 1 when not, above 1 when the arrangement failed.
int Arranged(int (*arrange)()) {
  pid_t pid = fork();
  if (pid == 0) {
    alarm(10);
    _exit(arrange());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

int Answer() {
  return Sig_StopTakesEffect() ? 0 : 1;
}

// Runs answer in a child of the calling process, after placing it with
// make_group (its own group) or not, and passes its answer on.
int In_Child(bool own_group) {
  pid_t pid = fork();
  if (pid == 0) {
    if (own_group && setpgid(0, 0) != 0) _exit(2);
    _exit(Answer());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

TEST(StopSignal, TakesEffectOnlyWithAParentInAnotherGroupOfTheSession) {
  struct Case {
    const char* how;
    int (*arrange)();
    bool stops;
  } cases[] = {
      // a job of a job-control shell (the test is the shell)
      {"own group in the session", [] { return setpgid(0, 0) == 0 ? Answer() : 2; }, true},
      // the terminal's own command: its parent is outside its session
      {"session leader", [] { return setsid() > 0 ? Answer() : 2; }, false},
      // `bash -c` as that command: the shell's group, up to the leader
      {"child of a session leader, same group", [] { return setsid() > 0 ? In_Child(false) : 2; },
       false},
      // a job of a shell with job control inside the session
      {"own group under a session leader", [] { return setsid() > 0 ? In_Child(true) : 2; }, true},
  };
  for (const Case& k : cases) EXPECT_EQ(Arranged(k.arrange), k.stops ? 0 : 1) << k.how;
}

volatile sig_atomic_t g_stop_returned = 0;
void StopHandler(int sig) {
  Sig_StopSelf(sig);
  g_stop_returned = 1;
}

TEST(StopSignal, StopSelfStopsUntilContinuedOrReturnsWhereTheStopIsDiscarded) {
  for (bool orphaned : {false, true}) {
    pid_t pid = fork();
    if (pid == 0) {
      alarm(10);
      if (orphaned ? setsid() < 0 : setpgid(0, 0) != 0) _exit(2);
      struct sigaction sa = {};
      sa.sa_handler = StopHandler;
      sigemptyset(&sa.sa_mask);
      sigaction(SIGTSTP, &sa, nullptr);
      raise(SIGTSTP);
      struct sigaction now;
      sigaction(SIGTSTP, nullptr, &now);
      // the handler is in place again
      _exit(g_stop_returned && now.sa_handler == StopHandler ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    if (!orphaned) {
      ASSERT_TRUE(WIFSTOPPED(status)) << status;
      EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
      kill(pid, SIGCONT);
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    ASSERT_TRUE(WIFEXITED(status)) << orphaned << " " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << orphaned;
  }
}

}  // namespace
