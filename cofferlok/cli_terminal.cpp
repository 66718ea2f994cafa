#include "cofferlok/cli_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/secret/secret_buffer.h"
#include "platform/term/signals.h"

namespace {

volatile sig_atomic_t g_interrupted = 0;

// The terminal's own settings while a read has changed them, so that a
// stop, a fatal signal or an exit still gives the echo back.
struct termios g_saved;
volatile sig_atomic_t g_saved_fd = -1;
// The settings while a password is asked and checked (no echo) or a
// question waits for its key, and the terminal while they hold.
struct termios g_quiet;
volatile sig_atomic_t g_quiet_fd = -1;
// Set when the process was continued after a stop: the prompt is shown anew.
volatile sig_atomic_t g_resumed = 0;
struct sigaction g_old_tstp;
struct sigaction g_old_cont;
bool g_tstp_caught = false;

// The longest line a terminal gives in its line mode.
constexpr size_t kTtyLine = 4096;

void On_Break() {
  g_interrupted = 1;
}

void Restore_Tty() {
  int fd = g_saved_fd;
  if (fd >= 0) tcsetattr(fd, TCSANOW, &g_saved);
}

void Ring(int fd) {
  ssize_t n = write(fd, "\a", 1);
  (void)n;
}

// Ctrl-Z while quiet: the shell gets the terminal with its own modes. Where
// nothing could continue the program the kernel would drop the stop: the
// bell says so and the prompt stays.
void On_Stop(int sig) {
  int saved = errno;
  int fd = g_quiet_fd;
  if (fd >= 0 && !Sig_StopTakesEffect()) {
    Ring(fd);
  } else {
    if (fd >= 0) tcsetattr(fd, TCSANOW, &g_saved);
    Sig_StopSelf(sig);
    // Keys typed while stopped went to the shell or are dropped here.
    if (fd >= 0) tcsetattr(fd, TCSAFLUSH, &g_quiet);
    g_resumed = 1;
  }
  errno = saved;
}

// Continued (fg, or after SIGSTOP): the shell may have put the echo back.
void On_Continue(int) {
  int saved = errno;
  int fd = g_quiet_fd;
  if (fd >= 0) tcsetattr(fd, TCSAFLUSH, &g_quiet);
  g_resumed = 1;
  errno = saved;
}

// Blocks the stop and continue signals for a scope: the settings and the
// handlers change together.
class Stop_Signals_Blocked {
 public:
  Stop_Signals_Blocked() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~Stop_Signals_Blocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  Stop_Signals_Blocked(const Stop_Signals_Blocked&) = delete;
  Stop_Signals_Blocked& operator=(const Stop_Signals_Blocked&) = delete;

 private:
  sigset_t old_;
};

// Waits up to ms for a byte; 1 ready, 0 none, -1 interrupted by a break.
int Wait_Byte(int fd, int ms) {
  struct pollfd p = {fd, POLLIN, 0};
  int n = poll(&p, 1, ms);
  if (Cli_Interrupted()) return -1;
  return n > 0 ? 1 : 0;
}

bool Line_End(char c) {
  if (c == '\n') return true;
  for (int slot : {VEOL, VEOL2}) {
    cc_t end = g_saved.c_cc[slot];
    if (end != _POSIX_VDISABLE && end != 0 && static_cast<char>(end) == c) return true;
  }
  return false;
}

}  // namespace

void Cli_Catch_Signals() {
  Sig_InstallBreak(On_Break);
  signal(SIGPIPE, SIG_IGN);
  Sig_InstallEmergencyRestore(Restore_Tty);
}

bool Cli_Interrupted() {
  return g_interrupted != 0;
}

Cli_Tty::Cli_Tty() {
  fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

Cli_Tty::~Cli_Tty() {
  End_Quiet();
  if (fd_ >= 0) close(fd_);
}

void Cli_Tty::Write(const std::string& text) const {
  size_t done = 0;
  while (fd_ >= 0 && done < text.size()) {
    ssize_t n = write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void Cli_Tty::Begin_Quiet(tcflag_t clear) {
  if (fd_ < 0 || g_quiet_fd >= 0) return;
  struct termios own;
  if (tcgetattr(fd_, &own) != 0) return;
  Stop_Signals_Blocked blocked;
  g_saved = own;
  g_quiet = own;
  g_quiet.c_lflag &= ~clear;
  g_quiet.c_lflag |= ISIG;
  if (clear & ICANON) {
    g_quiet.c_cc[VMIN] = 1;
    g_quiet.c_cc[VTIME] = 0;
  }
  g_saved_fd = fd_;
  g_quiet_fd = fd_;
  struct sigaction sa = {};
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  // A stop the program was started to ignore stays ignored.
  sigaction(SIGTSTP, nullptr, &g_old_tstp);
  g_tstp_caught = g_old_tstp.sa_handler != SIG_IGN;
  if (g_tstp_caught) {
    sa.sa_handler = On_Stop;
    sigaction(SIGTSTP, &sa, nullptr);
  }
  sa.sa_handler = On_Continue;
  sigaction(SIGCONT, &sa, &g_old_cont);
  tcsetattr(fd_, TCSAFLUSH, &g_quiet);
}

void Cli_Tty::End_Quiet() {
  if (fd_ < 0 || g_quiet_fd != fd_) return;
  Stop_Signals_Blocked blocked;
  // TCSAFLUSH: what was typed meanwhile is dropped, never echoed later.
  tcsetattr(fd_, TCSAFLUSH, &g_saved);
  g_quiet_fd = -1;
  g_saved_fd = -1;
  if (g_tstp_caught) sigaction(SIGTSTP, &g_old_tstp, nullptr);
  sigaction(SIGCONT, &g_old_cont, nullptr);
  g_resumed = 0;
}

Tty_Read Cli_Tty::Read_Secret(const std::string& prompt, char* buffer, size_t capacity,
                              bool* too_long) {
  *too_long = false;
  if (fd_ < 0 || capacity == 0) return Tty_Read::kEnd;
  // The line is read whole (the terminal's line mode edits it) into
  // guarded memory, then copied.
  auto* line = static_cast<char*>(Secret_Alloc(kTtyLine));
  if (!line) return Tty_Read::kEnd;
  Begin_Quiet(ECHO | ECHOE | ECHOK | ECHONL);
  // Keys typed before the prompt (while a password was checked) are dropped.
  tcflush(fd_, TCIFLUSH);
  g_resumed = 0;
  Write(prompt);
  Tty_Read result = Tty_Read::kOk;
  size_t used = 0;
  bool over = false;
  for (;;) {
    int ready = Wait_Byte(fd_, 100);
    if (ready < 0) {
      result = Tty_Read::kInterrupted;
      break;
    }
    if (g_resumed) {
      // Back from a stop: the line starts again under a prompt of its own.
      g_resumed = 0;
      Secret_Wipe(line, used);
      used = 0;
      over = false;
      Write(prompt);
      continue;
    }
    if (ready == 0) continue;
    ssize_t n = read(fd_, line + used, kTtyLine - used);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      result = Tty_Read::kEnd;  // Ctrl-D on an empty line, or the terminal gone
      break;
    }
    used += static_cast<size_t>(n);
    if (Line_End(line[used - 1])) {
      --used;
      break;
    }
    if (used < kTtyLine) {
      result = Tty_Read::kEnd;  // Ctrl-D after some keys
      break;
    }
    // Longer than any line: no password; its rest is read over the room.
    over = true;
    Secret_Wipe(line, used);
    used = 0;
  }
  Secret_Wipe(buffer, capacity);
  if (result == Tty_Read::kOk) {
    if (over || used >= capacity)
      *too_long = true;
    else
      memcpy(buffer, line, used);
  }
  Secret_Free(line);
  Write("\n");
  return result;
}

Tty_Read Cli_Tty::Read_Yes_No(const std::string& prompt, const std::string& again, bool* yes) {
  if (fd_ < 0) return Tty_Read::kEnd;
  End_Quiet();
  // Keys one by one, not shown; a stop gives the terminal's own modes back
  // meanwhile, as for a password.
  Begin_Quiet(ICANON | ECHO);
  Write(prompt);
  g_resumed = 0;
  Tty_Read result = Key_Yes_No(again, yes);
  End_Quiet();
  return result;
}

Tty_Read Cli_Tty::Key_Yes_No(const std::string& again, bool* yes) {
  for (;;) {
    int ready = Wait_Byte(fd_, 100);
    if (ready < 0) return Tty_Read::kInterrupted;
    if (g_resumed) {
      g_resumed = 0;
      Write(again);
      continue;
    }
    if (ready == 0) continue;
    char c = 0;
    ssize_t n = read(fd_, &c, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0 || c == 4) return Tty_Read::kEnd;
    if (c == 'y' || c == 'Y' || c == 'n' || c == 'N') {
      *yes = c == 'y' || c == 'Y';
      return Tty_Read::kOk;
    }
    if (c != 0x1B) continue;
    // A lone Esc stops; an arrow or function key (Esc and more at once) is
    // read to its end and ignored.
    if (Wait_Byte(fd_, 50) <= 0) return Cli_Interrupted() ? Tty_Read::kInterrupted : Tty_Read::kEnd;
    while (Wait_Byte(fd_, 20) > 0 && read(fd_, &c, 1) > 0) {
    }
  }
}
