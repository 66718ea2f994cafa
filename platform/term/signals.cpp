#include "platform/term/signals.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace {

constexpr int kBreakSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Every signal whose default action ends the process, the break signals apart
// (real-time signals are added at installation).
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGABRT, SIGQUIT,   SIGTRAP,
                                 SIGSYS,  SIGUSR1, SIGUSR2,   SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF,
                                 SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGPWR,  SIGIO};

volatile BreakHandler g_break = nullptr;
struct sigaction g_old_break[3];
bool g_break_installed = false;

void (*volatile g_restore)() = nullptr;
bool g_atexit_registered = false;

sigset_t BreakSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kBreakSignals) sigaddset(&set, sig);
  return set;
}

void OnBreak(int) {
  int saved = errno;
  BreakHandler h = g_break;
  if (h) h();
  errno = saved;
}

void OnFatal(int sig) {
  void (*restore)() = g_restore;
  if (restore) restore();
  // Die of the same signal so the exit status tells the truth.
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

// The parent of pid, from /proc/PID/stat ("pid (name) state ppid ..."; the
// name may hold blanks and parentheses, so its last ')' ends it). 0 when
// it cannot be read. open, read and close only: a signal handler calls it.
pid_t ParentOf(pid_t pid) {
  if (pid == getpid()) return getppid();
  char path[32] = "/proc/";
  char digits[16];
  int n = 0;
  for (pid_t v = pid; v > 0 && n < 15; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
  size_t at = 6;
  while (n > 0) path[at++] = digits[--n];
  for (const char* tail = "/stat"; *tail;) path[at++] = *tail++;
  path[at] = '\0';
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[512];
  ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return 0;
  ssize_t end = got;
  while (end > 0 && text[end - 1] != ')') --end;
  // ") S 1234 ..."
  if (end == 0 || end + 3 >= got) return 0;
  pid_t parent = 0;
  for (ssize_t i = end + 3; i < got && text[i] >= '0' && text[i] <= '9'; ++i)
    parent = parent * 10 + (text[i] - '0');
  return parent;
}

void AtExitRestore() {
  void (*restore)() = g_restore;
  if (restore) restore();
}

}  // namespace

int Sig_InstallBreak(BreakHandler handler) {
  g_break = handler;
  struct sigaction sa = {};
  sa.sa_handler = OnBreak;
  sa.sa_mask = BreakSet();  // one break at a time
  sa.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) {
    struct sigaction old;
    if (sigaction(kBreakSignals[i], &sa, &old) != 0) {
      int err = errno;
      for (int j = 0; j < i; ++j) sigaction(kBreakSignals[j], &g_old_break[j], nullptr);
      g_break = nullptr;
      return err ? err : 1;
    }
    // A second installation keeps what was there before the first.
    if (!g_break_installed) g_old_break[i] = old;
  }
  g_break_installed = true;
  return 0;
}

void Sig_RestoreBreak() {
  if (!g_break_installed) return;
  for (int i = 0; i < 3; ++i) sigaction(kBreakSignals[i], &g_old_break[i], nullptr);
  g_break_installed = false;
  g_break = nullptr;
}

void Sig_RaiseBreak() {
  // Blocked meanwhile so a real signal cannot run the handler inside itself.
  sigset_t set = BreakSet();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &set, &old);
  BreakHandler h = g_break;
  if (h) h();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

int Sig_Enable(int enable) {
  sigset_t set = BreakSet();
  sigset_t old;
  sigprocmask(enable ? SIG_UNBLOCK : SIG_BLOCK, &set, &old);
  return sigismember(&old, SIGINT) ? 0 : 1;
}

void Sig_InstallEmergencyRestore(void (*restore)()) {
  g_restore = restore;
  struct sigaction sa = {};
  sa.sa_handler = OnFatal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  auto install = [&sa](int sig) {
    // A signal the program was started with ignored stays ignored.
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    sigaction(sig, &sa, nullptr);
  };
  for (int sig : kFatalSignals) install(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig);
  if (!g_atexit_registered) {
    g_atexit_registered = true;
    atexit(AtExitRestore);
  }
}

bool Sig_StopTakesEffect() {
  pid_t group = getpgrp();
  pid_t session = getsid(0);
  // Up the parents while they are in the group. Other members (rare: a
  // group made by hand) are not looked at; when unsure, the stop is tried.
  pid_t member = getpid();
  for (int depth = 0; depth < 64; ++depth) {
    pid_t parent = ParentOf(member);
    if (parent <= 0) return true;
    pid_t parent_group = getpgid(parent);
    pid_t parent_session = getsid(parent);
    if (parent_group < 0 || parent_session < 0) return true;
    if (parent_session != session) return false;
    if (parent_group != group) return true;
    member = parent;
  }
  return true;
}

void Sig_StopSelf(int sig) {
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction mine;
  sigaction(sig, &dfl, &mine);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigset_t old;
  sigprocmask(SIG_UNBLOCK, &set, &old);
  raise(sig);  // stops here until continued, unless the kernel discards it
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(sig, &mine, nullptr);
}

int Sig_ForbidCoreDumps() {
  int failed = 0;
  struct rlimit none = {0, 0};
  if (setrlimit(RLIMIT_CORE, &none) != 0) failed = errno;
  if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) failed = errno;
  return failed;
}
