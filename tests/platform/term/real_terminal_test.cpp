/*
 * Checks RealTerminal from outside: a forked child runs it on the slave side of a pseudo terminal
 * while the test holds the master, types keys there and collects the output. The child prints
 * markers such as "<ready>", and the test waits for one before it acts or reads the terminal mode,
 * which keeps the two processes in step. Exit codes carry the child's verdict back, since a failed
 * expectation in a child would not reach the test. The last tests need no pseudo terminal and look
 * at start-up failure, colour choice and the environment.
 */
#include "platform/term/real_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

// In order: bracketed paste off, attributes reset, default cursor shape, cursor shown, alternate
// screen left. The tests search for it as one string, so a missing or reordered part fails them.
constexpr char kGiveBack[] = "\x1b[?2004l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";

// A pseudo terminal whose slave side becomes a child's stdin and stdout.
class Pty : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    name_ = ptsname(master_);
    struct winsize ws = {};
    ws.ws_row = 30;
    ws.ws_col = 100;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
    // The test keeps its own slave descriptor so that the mode can still be read after the child
    // has exited. O_NOCTTY keeps the terminal from becoming the test's own controlling terminal.
    slave_ = open(name_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(slave_);
    close(master_);
  }

  void Spawn(void (*body)()) {
    pid_ = fork();
    if (pid_ == 0) {
      alarm(10);  // never outlive a broken test
      close(master_);
      close(slave_);
      // The order matters: only a session leader without a terminal gets one by opening it. The
      // open after setsid, without O_NOCTTY, makes the slave the child's controlling terminal,
      // which signals from keys, resizes and hang-ups depend on.
      setsid();
      int fd = open(name_.c_str(), O_RDWR);
      dup2(fd, 0);
      dup2(fd, 1);
      if (fd > 1) close(fd);
      body();
      _exit(0);
    }
  }

  // Reads what the child wrote until `until` appears (or 5 s pass).
  bool ReadUntil(const std::string& until) {
    // out_ is never cleared, so a marker that arrived with an earlier one is found without another
    // read, and tests can search the whole output afterwards.
    while (out_.find(until) == std::string::npos) {
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) return false;
      char buf[256];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      out_.append(buf, static_cast<size_t>(n));
    }
    return true;
  }

  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    // The child is reaped; TearDown must not kill a process number that may since belong to
    // another process.
    pid_ = -1;
    return status;
  }

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  std::string name_;
  std::string out_;
  struct termios original_;
};

void Say(RealTerminal& t, const std::string& s) {
  t.write_output(s);
}

TEST_F(Pty, RawModeWhileStartedAndEverythingBackAfterStop) {
  Spawn([] {
    RealTerminal t;
    if (!t.start()) _exit(10);
    Say(t, "<size " + std::to_string(t.rows()) + "x" + std::to_string(t.cols()) + ">");
    uint8_t buf[8];
    int n = 0;
    while (n == 0) n = t.read_input(buf, sizeof buf, 5000, true);
    Say(t, "<got " + std::to_string(n) + ":" + std::to_string(buf[0]) + ">");
    t.stop();
    t.stop();
    Say(t, "<end>");
  });
  // The marker proves that start() is done, and the child then waits for a key, so the mode read
  // below is the raw one.
  ASSERT_TRUE(ReadUntil("<size 30x100>"));
  struct termios raw;
  ASSERT_EQ(tcgetattr(slave_, &raw), 0);
  EXPECT_FALSE(raw.c_lflag & ICANON);
  EXPECT_FALSE(raw.c_lflag & ECHO);
  // Only the suspend key makes a signal; Ctrl-C and Ctrl-\\ are keys.
  EXPECT_TRUE(raw.c_lflag & ISIG);
  EXPECT_EQ(raw.c_cc[VINTR], _POSIX_VDISABLE);
  EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
  EXPECT_EQ(raw.c_cc[VSUSP], original_.c_cc[VSUSP]);
  EXPECT_FALSE(raw.c_iflag & IXON);
  EXPECT_FALSE(raw.c_iflag & ICRNL);

  ASSERT_EQ(write(master_, "\x03", 1), 1);  // Ctrl-C is a byte, not a signal
  ASSERT_TRUE(ReadUntil("<end>"));
  EXPECT_EQ(WEXITSTATUS(Wait()), 0);
  // rfind from position 0 can match only at the very start of the output.
  EXPECT_EQ(out_.rfind("\x1b[?1049h", 0), 0u) << "alternate screen first";
  EXPECT_NE(out_.find("\x1b[?2004h"), std::string::npos) << "bracketed paste on";
  EXPECT_NE(out_.find("<got 1:3>"), std::string::npos);
  size_t give = out_.find(kGiveBack);
  ASSERT_NE(give, std::string::npos);
  EXPECT_EQ(out_.find(kGiveBack, give + 1), std::string::npos) << "second stop did nothing";

  struct termios after;
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_lflag, original_.c_lflag);
  EXPECT_EQ(after.c_iflag, original_.c_iflag);
  EXPECT_EQ(after.c_oflag, original_.c_oflag);
  EXPECT_EQ(after.c_cflag, original_.c_cflag);
}

// The child is its terminal's session leader, as a terminal's own command
// is: no shell could continue it, so Ctrl-Z rings and the screen stays.
TEST_F(Pty, CtrlZWithoutAShellToContinueRingsAndKeepsTheScreen) {
  Spawn([] {
    RealTerminal t;
    if (!t.start()) _exit(10);
    Say(t, "<ready>");
    uint8_t buf[8];
    int n = 0;
    while (n <= 0 || buf[0] != 'q') n = t.read_input(buf, sizeof buf, 5000, true);
    Say(t, "<drawn>");
    t.stop();
    Say(t, "<end>");
  });
  ASSERT_TRUE(ReadUntil("<ready>"));
  size_t start = out_.size();
  char suspend = static_cast<char>(original_.c_cc[VSUSP]);
  ASSERT_EQ(write(master_, &suspend, 1), 1);
  ASSERT_TRUE(ReadUntil("\a"));
  struct termios mode;
  ASSERT_EQ(tcgetattr(slave_, &mode), 0);
  EXPECT_FALSE(mode.c_lflag & ICANON) << "keys stay raw";
  ASSERT_EQ(write(master_, "q", 1), 1);
  ASSERT_TRUE(ReadUntil("<end>"));
  EXPECT_EQ(WEXITSTATUS(Wait()), 0);
  // Cuts out what came between "<ready>" and "<drawn>". A restore or a redraw around the suspend
  // key would add bytes to the single bell.
  std::string meanwhile = out_.substr(start, out_.find("<drawn>") - start);
  EXPECT_EQ(meanwhile, "\a") << "nothing given back, nothing drawn anew";
}

TEST_F(Pty, EmergencyRestoreGivesTheTerminalBack) {
  Spawn([] {
    RealTerminal t;
    if (!t.start()) _exit(10);
    // Called without stop(), and twice: the sequence must still appear only once. The child then
    // pauses instead of leaving, so neither the destructor nor an exit can have restored the mode
    // the test reads. TearDown kills it.
    RealTerminal_EmergencyRestore();
    RealTerminal_EmergencyRestore();
    if (write(1, "<done>", 6) < 0) _exit(11);
    pause();
  });
  ASSERT_TRUE(ReadUntil("<done>"));
  struct termios after;
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_lflag, original_.c_lflag);
  EXPECT_EQ(after.c_iflag, original_.c_iflag);
  size_t give = out_.find(kGiveBack);
  ASSERT_NE(give, std::string::npos);
  EXPECT_EQ(out_.find(kGiveBack, give + 1), std::string::npos);
}

TEST_F(Pty, ResizeAndHangUp) {
  Spawn([] {
    signal(SIGHUP, SIG_IGN);  // the program's break handler takes it; here only the read matters
    RealTerminal t;
    if (!t.start()) _exit(10);
    Say(t, "<ready>");
    uint8_t buf[8];
    while (!t.take_resized()) t.read_input(buf, sizeof buf, 100, true);
    Say(t, "<resized " + std::to_string(t.rows()) + "x" + std::to_string(t.cols()) + ">");
    int n;
    // Zero only means that the 100 ms passed without input; a negative result ends the loop.
    while ((n = t.read_input(buf, sizeof buf, 100, true)) >= 0) {
    }
    _exit(20);  // the hang-up was seen as the end of input
  });
  ASSERT_TRUE(ReadUntil("<ready>"));
  struct winsize ws = {};
  ws.ws_row = 40;
  ws.ws_col = 132;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
  ASSERT_TRUE(ReadUntil("<resized 40x132>"));
  close(slave_);
  close(master_);
  // TearDown closes both members again; with -1 that cannot hit a descriptor number opened in the
  // meantime.
  slave_ = master_ = -1;
  int status = Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 20);
}

TEST(RealTerminal, StartFailsWithoutATerminal) {
  // The fork keeps the replaced stdin and stdout out of the test process.
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    RealTerminal t;
    _exit(t.start() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(RealTerminal, ColourFollowsTerminfoTermAndNoColor) {
  const struct {
    const char* term;
    const char* no_color;
    bool colour;
  } kCases[] = {
      {"xterm-256color", nullptr, true},
      {"xterm", nullptr, true},
      {"linux", nullptr, true},
      {"vt100", nullptr, false},  // declares no colours
      {"vt220", nullptr, false},
      {"xterm-mono", nullptr, false},
      {"no-such-terminal-type", nullptr, true},  // no entry: assumed modern
      {"dumb", nullptr, false},
      {nullptr, nullptr, false},
      {"", nullptr, false},
      {"xterm", "", false},
      {"xterm", "1", false},
  };
  for (const auto& c : kCases) {
    TerminfoInfo info = Terminfo_Read(c.term);
    // NO_COLOR counts by being set, not by its text: xterm with an empty value loses colour just
    // as with "1".
    EXPECT_EQ(Terminal_WantsColour(c.no_color, c.term, info), c.colour)
        << (c.term ? c.term : "(unset)") << " " << (c.no_color ? c.no_color : "(unset)");
  }
}

TEST(RealTerminal, ReadsTermAndEscDelayAtConstruction) {
  const char* old_term = getenv("TERM");
  // Copied because setenv and unsetenv may invalidate what getenv returned; afterwards the old
  // pointers serve only to tell whether the variable was set.
  std::string saved_term = old_term ? old_term : "";
  const char* old_delay = getenv("ESCDELAY");
  std::string saved_delay = old_delay ? old_delay : "";
  setenv("TERM", "vt100", 1);
  setenv("ESCDELAY", "250", 1);
  {
    RealTerminal t;
    EXPECT_FALSE(t.has_colour());
    EXPECT_EQ(t.esc_wait_ms(), 250);
    bool f10 = false;
    for (const KeyForm& f : t.key_forms()) f10 |= f.bytes == "\x1bOx" && f.key == pckey::kF10;
    EXPECT_TRUE(f10) << "vt100 sends F10 as ESC O x";
  }
  unsetenv("ESCDELAY");
  {
    // A new object is needed to see the change, and without ESCDELAY the wait is 100 ms.
    RealTerminal t;
    EXPECT_EQ(t.esc_wait_ms(), 100);
  }
  if (old_term)
    setenv("TERM", saved_term.c_str(), 1);
  else
    unsetenv("TERM");
  // No else is needed: ESCDELAY was already unset above.
  if (old_delay) setenv("ESCDELAY", saved_delay.c_str(), 1);
}

}  // namespace
