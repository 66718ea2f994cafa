#include "pdefine/tty_mode.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

namespace {

volatile sig_atomic_t g_interrupted = 0;
volatile sig_atomic_t g_raw = 0;
int g_fd = -1;
termios g_saved;

void Restore() {
  if (g_raw) {
    tcsetattr(g_fd, TCSANOW, &g_saved);
    g_raw = 0;
  }
}

void OnBreak(int) {
  g_interrupted = 1;
}

void OnEnding(int sig) {
  Restore();
  signal(sig, SIG_DFL);
  raise(sig);
}

void Catch(int sig, void (*handler)(int)) {
  // A signal ignored at start (nohup, background job) stays ignored.
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a waiting read must see the break
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void Pd_InstallSignals() {
  Catch(SIGINT, OnBreak);
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    Catch(sig, OnEnding);
}

bool Pd_TakeInterrupt() {
  if (!g_interrupted) return false;
  g_interrupted = 0;
  return true;
}

bool Pd_TtyRawBegin(int fd) {
  if (tcgetattr(fd, &g_saved) != 0) return false;
  termios raw = g_saved;
  raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g_fd = fd;
  static bool registered = false;
  if (!registered) {
    std::atexit(Restore);
    registered = true;
  }
  // Output processing stays on: the terminal still turns \n into a new line.
  if (tcsetattr(fd, TCSANOW, &raw) != 0) return false;
  g_raw = 1;
  return true;
}

void Pd_TtyRawEnd() {
  Restore();
}
