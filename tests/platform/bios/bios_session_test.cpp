#include "platform/bios/bios_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/bios/bios.h"
#include "platform/term/program_exit.h"

namespace {

struct PtyRun {
  int status = -1;
  std::string out;
};

// Runs body in a child whose stdin and stdout are a fresh pseudo terminal;
// the child's exit status is what Bios_RunOnTerminal returned.
PtyRun RunOnPty(int (*body)()) {
  PtyRun run;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
  std::string name = ptsname(master);
  pid_t pid = fork();
  if (pid == 0) {
    alarm(10);  // never outlive a broken test
    setsid();
    int fd = open(name.c_str(), O_RDWR);
    dup2(fd, 0);
    dup2(fd, 1);
    setenv("TERM", "xterm", 1);
    _exit(Bios_RunOnTerminal("test", body));
  }
  char buf[256];
  struct pollfd p = {master, POLLIN, 0};
  while (poll(&p, 1, 5000) > 0) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the child is gone
    run.out.append(buf, static_cast<size_t>(n));
  }
  waitpid(pid, &run.status, 0);
  close(master);
  return run;
}

TEST(BiosSession, ProgramExitInsideTheBodyGivesTheTerminalBackWithItsCode) {
  PtyRun run = RunOnPty(+[]() -> int {
    Bios_Start();
    Prog_Exit(0x107);
  });
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 7);  // one byte, as DOS has it
  size_t taken = run.out.find("\x1b[?1049h");
  ASSERT_NE(taken, std::string::npos);
  EXPECT_NE(run.out.find("\x1b[?1049l", taken), std::string::npos);
}

TEST(BiosSession, WithoutATerminalTheBodyNeverRuns) {
  int saved = dup(STDIN_FILENO);
  int null = open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  dup2(null, STDIN_FILENO);
  bool ran = false;
  testing::internal::CaptureStderr();
  int code = Bios_RunOnTerminal("prog", [&ran] {
    ran = true;
    return 0;
  });
  std::string err = testing::internal::GetCapturedStderr();
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(null);
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(ran);
  EXPECT_EQ(err, "prog: needs a terminal (standard input and output)\n");
}

}  // namespace
