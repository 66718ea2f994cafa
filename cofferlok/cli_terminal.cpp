#include "cofferlok/cli_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/secret/secret_buffer.h"
#include "platform/term/signals.h"

namespace {

volatile sig_atomic_t g_interrupted = 0;

// The terminal's settings while a read has changed them, so that a fatal
// signal or an exit still gives the echo back.
struct termios g_saved;
volatile sig_atomic_t g_saved_fd = -1;

void On_Break() {
  g_interrupted = 1;
}

void Restore_Tty() {
  int fd = g_saved_fd;
  if (fd >= 0) tcsetattr(fd, TCSANOW, &g_saved);
}

// Waits up to ms for a byte; 1 ready, 0 none, -1 interrupted by a break.
int Wait_Byte(int fd, int ms) {
  struct pollfd p = {fd, POLLIN, 0};
  int n = poll(&p, 1, ms);
  if (Cli_Interrupted()) return -1;
  return n > 0 ? 1 : 0;
}

// Puts the terminal into mode, remembering what it was.
class Mode_Guard {
 public:
  Mode_Guard(int fd, tcflag_t clear) : fd_(fd) {
    if (tcgetattr(fd, &old_) != 0) return;
    struct termios mode = old_;
    mode.c_lflag &= ~clear;
    mode.c_lflag |= ISIG;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    g_saved = old_;
    g_saved_fd = fd;
    set_ = tcsetattr(fd, TCSAFLUSH, &mode) == 0;
  }
  ~Mode_Guard() {
    if (set_) tcsetattr(fd_, TCSANOW, &old_);
    g_saved_fd = -1;
  }
  Mode_Guard(const Mode_Guard&) = delete;
  Mode_Guard& operator=(const Mode_Guard&) = delete;

 private:
  int fd_;
  struct termios old_ = {};
  bool set_ = false;
};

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

Tty_Read Cli_Tty::Read_Secret(const std::string& prompt, char* buffer, size_t capacity,
                              bool* too_long) {
  *too_long = false;
  if (fd_ < 0 || capacity == 0) return Tty_Read::kEnd;
  Tty_Read result = Tty_Read::kOk;
  size_t length = 0;
  char spill = 0;
  {
    Mode_Guard quiet(fd_, ECHO | ECHOE | ECHOK | ECHONL);
    Write(prompt);
    for (;;) {
      int ready = Wait_Byte(fd_, 100);
      if (ready < 0) {
        result = Tty_Read::kInterrupted;
        break;
      }
      if (ready == 0) continue;
      // Straight into the caller's (guarded) buffer; past its end into one
      // byte that is wiped below.
      char* slot = length + 1 < capacity ? buffer + length : &spill;
      ssize_t n = read(fd_, slot, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 || (n == 0 && length == 0)) {
        result = Tty_Read::kEnd;
        break;
      }
      if (n == 0 || *slot == '\n') break;
      if (slot == &spill) *too_long = true;
      ++length;
    }
  }
  buffer[length < capacity - 1 ? length : capacity - 1] = '\0';
  Secret_Wipe(&spill, 1);
  Write("\n");
  if (result != Tty_Read::kOk) Secret_Wipe(buffer, capacity);
  return result;
}

Tty_Read Cli_Tty::Read_Yes_No(const std::string& prompt, bool* yes) {
  if (fd_ < 0) return Tty_Read::kEnd;
  Mode_Guard keys(fd_, ICANON | ECHO);
  Write(prompt);
  for (;;) {
    int ready = Wait_Byte(fd_, 100);
    if (ready < 0) return Tty_Read::kInterrupted;
    if (ready == 0) continue;
    char c = 0;
    ssize_t n = read(fd_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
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
