#include "platform/term/real_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;

// Alternate screen, cursor hidden until the first update places it.
constexpr char kTakeScreen[] = "\x1b[?1049h\x1b[?25l";
// Colours reset, cursor visible in the terminal's own shape, main screen back.
constexpr char kGiveBack[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";

// Shared with the emergency restore, which may run in a signal handler.
struct termios g_saved;
volatile sig_atomic_t g_raw = 0;
volatile sig_atomic_t g_resized = 0;
struct sigaction g_old_winch;

void OnWinch(int) {
  g_resized = 1;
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
  // write(2) and tcsetattr are async-signal-safe; nothing else is used.
  size_t n = sizeof kGiveBack - 1;
  const char* p = kGiveBack;
  while (n > 0) {
    ssize_t w = write(kOut, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    p += w;
    n -= static_cast<size_t>(w);
  }
  tcsetattr(kIn, TCSANOW, &g_saved);
}

RealTerminal::RealTerminal() = default;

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
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  // TCSADRAIN keeps keys typed before the start.
  if (tcsetattr(kIn, TCSADRAIN, &t) != 0) return false;
  g_raw = 1;

  struct sigaction sa = {};
  sa.sa_handler = OnWinch;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, &g_old_winch);
  g_resized = 0;
  WriteAll(kTakeScreen, sizeof kTakeScreen - 1);
  return true;
}

void RealTerminal::stop() {
  if (!g_raw) return;
  WriteAll(kGiveBack, sizeof kGiveBack - 1);
  tcsetattr(kIn, TCSADRAIN, &g_saved);
  sigaction(SIGWINCH, &g_old_winch, nullptr);
  g_raw = 0;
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
  WriteAll(bytes.data(), bytes.size());
}

void RealTerminal::bell() {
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
  if (getenv("NO_COLOR")) return false;
  const char* term = getenv("TERM");
  return term && *term && strcmp(term, "dumb") != 0;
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
