/*
 * Runs the built program in a child process, types scripted text at it when it has a
 * pseudo-terminal, and returns its exit status with what it wrote. Standard output and error go to
 * unlinked temporary files that the parent reads after the child has ended, so no full pipe can
 * stall either side. Terminal output is collected while the child runs, because the typed pieces
 * and the watch callback depend on what has appeared so far.
 */
#include "tests/cofferlok/cli_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tests/support/build_dir.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

// Names are matched with their equals sign, so DOS_DRIVES2=x is kept while DOS_DRIVES=x is
// dropped.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  // The program's settings come only from the test.
  static const char* const kOwn[] = {"DOS_DRIVES=", "CLF_FORMAT=", "DOS_NAME_CASE="};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    bool own = false;
    for (const char* k : kOwn) own = own || std::strncmp(*e, k, std::strlen(k)) == 0;
    if (!own) env.push_back(*e);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

int Temp_Fd() {
  std::string name = Temp_Folder::Base() + "/cofferlok-run-XXXXXX";
  int fd = mkstemp(name.data());
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

std::string Read_All(int fd) {
  std::string text;
  // The child wrote through a copy of this descriptor, and copies share one file offset, which now
  // stands past the text.
  lseek(fd, 0, SEEK_SET);
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fd);
  return text;
}

}  // namespace

Cli_Result Run_Cofferlok(const std::vector<std::string>& args, const Cli_Run_Options& options) {
  Cli_Result result;
  std::string program = Build_File("cofferlok");
  std::vector<std::string> env = Environment(options.env);
  std::vector<std::string> args_copy = args;
  std::string shell = "/bin/sh", script = "-c";
  // The shell outlives a Ctrl-C typed for the program.
  std::string command = "trap '' INT; \"$0\" \"$@\"; status=$?; " + options.then + "; exit $status";
  std::vector<char*> argv;
  // The shell takes the word after its command as $0 and the rest as $@, so the program and its
  // arguments need no quoting.
  if (!options.then.empty()) argv = {shell.data(), script.data(), command.data()};
  argv.push_back(program.data());
  for (std::string& a : args_copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out = Temp_Fd(), err = Temp_Fd();
  int master = -1;
  pid_t pid;
  if (options.terminal) {
    struct winsize size = {25, 80, 0, 0};
    pid = forkpty(&master, nullptr, nullptr, &size);
  } else {
    pid = fork();
  }
  if (pid == 0) {
    // No controlling terminal (or the new pseudo-terminal only).
    if (!options.terminal) {
      setsid();
      int null_fd = open("/dev/null", O_RDONLY);
      dup2(null_fd, 0);
    }
    if (!options.stdout_file.empty()) {
      int fd = open(options.stdout_file.c_str(), O_WRONLY);
      if (fd < 0) _exit(126);
      dup2(fd, 1);
    } else {
      dup2(out, 1);
    }
    if (!options.err_on_terminal) dup2(err, 2);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  size_t next_typed = 0;
  size_t seen = 0;  // tty text already matched
  int status = 0;
  for (;;) {
    // Asking first and reading afterwards gives an ended child one more pass, which collects its
    // last terminal output.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (master >= 0) {
      struct pollfd p = {master, POLLIN, 0};
      while (poll(&p, 1, done == pid ? 0 : 1) > 0) {
        char buf[4096];
        ssize_t n = read(master, buf, sizeof buf);
        // Once the child's side is closed, poll keeps reporting the terminal as ready, so a failed
        // read has to end this loop.
        if (n <= 0) break;
        result.tty.append(buf, static_cast<size_t>(n));
      }
      if (next_typed < options.typed.size()) {
        const auto& [wait_for, text] = options.typed[next_typed];
        size_t at = result.tty.find(wait_for, seen);
        if (at != std::string::npos) {
          // Matched text is used up: two pieces that wait for the same prompt need it to appear
          // twice.
          seen = at + wait_for.size();
          ssize_t written = write(master, text.data(), text.size());
          (void)written;
          ++next_typed;
        }
      }
    } else if (done != pid) {
      usleep(1000);
    }
    // Leaves before the watch callback, since the pid is already reaped and must not be signalled.
    if (done == pid) break;
    if (options.watch)
      if (int sig = options.watch(result.tty)) kill(pid, sig);
  }
  if (master >= 0) close(master);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = Read_All(out);
  result.err = Read_All(err);
  return result;
}
