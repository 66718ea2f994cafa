#include "platform/term/real_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/term/signals.h"

namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;

// Alternate screen, cursor hidden until the first update places it, pasted
// text marked.
constexpr char kTakeScreen[] = "\x1b[?1049h\x1b[?25l\x1b[?2004h";
// Paste marks off, colours reset, cursor visible in the terminal's own shape,
// main screen back.
constexpr char kGiveBack[] = "\x1b[?2004l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";

// Shared with the emergency restore, which may run in a signal handler.
struct termios g_saved;
struct termios g_raw_mode;
volatile sig_atomic_t g_raw = 0;
volatile sig_atomic_t g_resized = 0;
// Set while a stop has given the terminal back: nothing is drawn then, so
// no part of the screen lands on the shell's.
volatile sig_atomic_t g_given_back = 0;
volatile sig_atomic_t g_continued = 0;
struct sigaction g_old_winch;
struct sigaction g_old_tstp;
struct sigaction g_old_cont;

void OnWinch(int) {
  g_resized = 1;
}

// Signal-safe writes: write(2) only.
void SafeWrite(const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(kOut, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// The screen is taken again: keys raw, the whole screen redrawn.
void TakeAgain() {
  tcsetattr(kIn, TCSADRAIN, &g_raw_mode);
  SafeWrite(kTakeScreen, sizeof kTakeScreen - 1);
  g_given_back = 0;
  g_resized = 1;  // Bios redraws everything, as after a resize
}

// Ctrl-Z: the terminal as it was found while stopped, the screen again
// after. Where nothing could continue the program (no job-control shell
// above it) the kernel would discard the stop: the bell says so and the
// screen stays.
void OnStop(int sig) {
  int saved_errno = errno;
  if (!g_raw) {
    Sig_StopSelf(sig);
  } else if (!Sig_StopTakesEffect()) {
    SafeWrite("\a", 1);
  } else {
    g_continued = 0;
    g_given_back = 1;
    tcsetattr(kIn, TCSADRAIN, &g_saved);
    SafeWrite(kGiveBack, sizeof kGiveBack - 1);
    Sig_StopSelf(sig);
    // Discarded after all: back at once, never a blank cooked terminal.
    if (!g_continued && g_raw) TakeAgain();
  }
  errno = saved_errno;
}

// Continued (after Ctrl-Z or SIGSTOP): keys raw again, the whole screen redrawn.
void OnContinue(int) {
  int saved_errno = errno;
  g_continued = 1;
  if (g_raw) TakeAgain();
  errno = saved_errno;
}

void WriteAll(const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(kOut, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;  // terminal gone: nothing more to do
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

bool WindowSize(struct winsize* ws) {
  if (ioctl(kOut, TIOCGWINSZ, ws) == 0 && ws->ws_row > 0 && ws->ws_col > 0) return true;
  return ioctl(kIn, TIOCGWINSZ, ws) == 0 && ws->ws_row > 0 && ws->ws_col > 0;
}

}  // namespace

void RealTerminal_EmergencyRestore() {
  if (!g_raw) return;
  g_raw = 0;
  // write(2) and tcsetattr are async-signal-safe; nothing else is used. The
  // modes first: a write that fails (the tty gone) must not keep them raw.
  tcsetattr(kIn, TCSANOW, &g_saved);
  SafeWrite(kGiveBack, sizeof kGiveBack - 1);
}

bool Terminal_WantsColour(const char* no_color, const char* term, const TerminfoInfo& info) {
  if (no_color) return false;
  if (!term || !*term || strcmp(term, "dumb") == 0) return false;
  return !info.found || info.colours >= 8;
}

RealTerminal::RealTerminal()
    : terminfo_(Terminfo_Read(getenv("TERM"))), esc_wait_(EscDelay_FromEnv(getenv("ESCDELAY"))) {}

RealTerminal::~RealTerminal() {
  stop();
}

bool RealTerminal::start() {
  if (g_raw) return true;
  if (!isatty(kIn) || !isatty(kOut)) return false;
  struct termios t;
  if (tcgetattr(kIn, &t) != 0) return false;
  g_saved = t;
  // Raw keys: Ctrl-C, Ctrl-S and Ctrl-Q arrive as bytes; output processing stays as found.
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF);
  // Signals stay on for the suspend key alone (Ctrl-Z stops the program as
  // users expect); Ctrl-C and Ctrl-\ are keys.
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  t.c_lflag |= ISIG;
  t.c_cc[VINTR] = _POSIX_VDISABLE;
  t.c_cc[VQUIT] = _POSIX_VDISABLE;
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  // TCSADRAIN keeps keys typed before the start.
  if (tcsetattr(kIn, TCSADRAIN, &t) != 0) return false;
  g_raw_mode = t;
  g_raw = 1;

  struct sigaction sa = {};
  sa.sa_handler = OnWinch;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, &g_old_winch);
  sa.sa_handler = OnStop;
  sigaction(SIGTSTP, &sa, &g_old_tstp);
  sa.sa_handler = OnContinue;
  sigaction(SIGCONT, &sa, &g_old_cont);
  g_resized = 0;
  WriteAll(kTakeScreen, sizeof kTakeScreen - 1);
  return true;
}

void RealTerminal::stop() {
  if (!g_raw) return;
  WriteAll(kGiveBack, sizeof kGiveBack - 1);
  tcsetattr(kIn, TCSADRAIN, &g_saved);
  sigaction(SIGWINCH, &g_old_winch, nullptr);
  sigaction(SIGTSTP, &g_old_tstp, nullptr);
  sigaction(SIGCONT, &g_old_cont, nullptr);
  g_raw = 0;
  g_given_back = 0;
}

int RealTerminal::read_input(uint8_t* buf, size_t cap, int timeout_ms, bool) {
  struct pollfd pfd = {kIn, POLLIN, 0};
  int r = poll(&pfd, 1, timeout_ms < 0 ? -1 : timeout_ms);
  if (r < 0) return errno == EINTR ? 0 : -1;  // a resize wakes us up
  if (r == 0) return 0;
  if (!(pfd.revents & POLLIN)) return (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) ? -1 : 0;
  ssize_t n = read(kIn, buf, cap);
  if (n > 0) return static_cast<int>(n);
  if (n == 0) return -1;  // end of input
  return (errno == EINTR || errno == EAGAIN) ? 0 : -1;
}

void RealTerminal::write_output(std::string_view bytes) {
  if (g_given_back) return;
  WriteAll(bytes.data(), bytes.size());
}

void RealTerminal::bell() {
  if (g_given_back) return;
  WriteAll("\a", 1);
}

int RealTerminal::rows() {
  struct winsize ws;
  return WindowSize(&ws) ? ws.ws_row : 25;
}

int RealTerminal::cols() {
  struct winsize ws;
  return WindowSize(&ws) ? ws.ws_col : 80;
}

bool RealTerminal::has_colour() {
  return Terminal_WantsColour(getenv("NO_COLOR"), getenv("TERM"), terminfo_);
}

int64_t RealTerminal::now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

time_t RealTerminal::calendar_time() {
  return time(nullptr);
}

bool RealTerminal::take_resized() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}
