/*
 * Starts programs and times them, and controls what the page cache holds before a measurement.
 * Run_Program and Run_Program_Within start a child through Spawn with its output appended to a
 * log, while Run_On_Terminal gives a shell script a pseudo-terminal and answers its prompts. In
 * all three the clock starts before the child exists and stops once it has been reaped, so
 * start-up is included. The file helpers write repeatable data, drop or load cached pages, and
 * compare results.
 */
#include "bench/protect/bench_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

Timed Wait_For(pid_t pid, Clock::time_point start) {
  int status = 0;
  Timed t;
  // A child killed by a signal has no exit status, so WIFEXITED has to be tested first; such a run
  // is not ok.
  if (waitpid(pid, &status, 0) == pid) t.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  t.seconds = Since(start);
  return t;
}

}  // namespace

namespace {

pid_t Spawn(const std::vector<std::string>& argv, const std::string& log) {
  // These pointers lead into argv's own strings, which stay alive through the call; the list must
  // end with a null pointer.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A program that unexpectedly asks for input reads end of file at once instead of waiting for
  // ever.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // The actions run in the order they were added, so descriptor 1 already is the log when 2 is
  // made a copy of it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

}  // namespace

Timed Run_Program(const std::vector<std::string>& argv, const std::string& log) {
  auto start = Clock::now();
  pid_t pid = Spawn(argv, log);
  if (pid < 0) return {};
  return Wait_For(pid, start);
}

Timed Run_Program_Within(const std::vector<std::string>& argv, const std::string& log, double limit,
                         bool* timed_out) {
  *timed_out = false;
  auto start = Clock::now();
  pid_t pid = Spawn(argv, log);
  if (pid < 0) return {};
  for (;;) {
    int status = 0;
    // WNOHANG returns 0 while the child still runs. The loop looks about every 20 ms, so a time
    // from here can be that much longer than one from Run_Program.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      Timed t;
      t.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      t.seconds = Since(start);
      return t;
    }
    if (done < 0) return {};
    if (Since(start) >= limit) {
      kill(pid, SIGKILL);
      // Even a killed child stays as a zombie until it is waited for. SIGKILL cannot be caught, so
      // this wait needs no limit of its own.
      waitpid(pid, &status, 0);
      *timed_out = true;
      Timed t;
      t.seconds = Since(start);
      return t;
    }
    usleep(20000);
  }
}

Timed Run_On_Terminal(const std::string& script, const std::string& prompt,
                      const std::string& answer, int prompts, const std::string& log) {
  int master = -1;
  auto start = Clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return {};
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and buffers inherited from the
    // parent, which would otherwise run or be written twice.
    _exit(127);
  }
  std::string seen;
  int answered = 0;
  size_t searched = 0;
  // A terminal's Return key sends a carriage return, which the terminal's default input mode turns
  // into a newline.
  std::string line = answer + "\r";
  for (;;) {
    char buffer[4096];
    // Reading goes on after the last answer, because a child whose terminal buffer is full would
    // block.
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the terminal's last user is gone
    seen.append(buffer, static_cast<size_t>(n));
    size_t at;
    // The search covers all text so far, so a prompt split over two reads, "passph" and "rase", is
    // still found. `searched` moves past each match, so that one prompt is not answered twice.
    while (answered < prompts && (at = seen.find(prompt, searched)) != std::string::npos) {
      searched = at + prompt.size();
      if (write(master, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
      ++answered;
    }
  }
  close(master);
  Timed t = Wait_For(pid, start);
  std::ofstream(log, std::ios::app) << seen;
  return t;
}

bool In_Path(const std::string& name, std::string* found) {
  const char* path = getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty entry in PATH means the current folder.
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) {
      if (found) *found = candidate;
      return true;
    }
  }
  return false;
}

std::string Quote(const std::string& text) {
  std::string out = "'";
  // Inside single quotes nothing can be escaped, so a quote closes the string, adds an escaped one
  // and opens it again: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool Write_Random_File(const std::string& path, int64_t bytes, uint64_t seed, bool durable) {
  // sodium_init returns 1 when the library is already set up, so only a negative value is a
  // failure.
  if (sodium_init() < 0) return false;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const size_t piece = 16u << 20;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[piece]);
  uint8_t key[randombytes_SEEDBYTES] = {};
  bool ok = true;
  for (int64_t done = 0, index = 0; ok && done < bytes; ++index) {
    size_t n = static_cast<size_t>(std::min<int64_t>(bytes - done, static_cast<int64_t>(piece)));
    // Each 16 MiB piece gets its own key, or a large file would repeat itself. Piece 0 uses the
    // seed as it is. The bytes thus depend on the piece size: changing it changes every file
    // longer than the smaller of the two sizes.
    uint64_t s = seed ^ (static_cast<uint64_t>(index) * 0x9E3779B97F4A7C15ull);
    std::memcpy(key, &s, sizeof s);
    randombytes_buf_deterministic(buffer.get(), n, key);
    ok = write(fd, buffer.get(), n) == static_cast<ssize_t>(n);
    done += static_cast<int64_t>(n);
  }
  ok = ok && (!durable || fsync(fd) == 0);
  // close comes first so that it also runs after a failed write.
  return close(fd) == 0 && ok;
}

void Drop_Cached(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  // The kernel does not drop pages that are still to be written, so they are flushed first. In the
  // next call a length of 0 means up to the end of the file.
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

void Warm(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  std::unique_ptr<char[]> buffer(new char[8u << 20]);
  while (read(fd, buffer.get(), 8u << 20) > 0) {
  }
  close(fd);
}

double Cold_Read_Seconds(const std::string& path) {
  Drop_Cached(path);
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  const size_t piece = 8u << 20;
  std::unique_ptr<char[]> buffer(new char[piece]);
  auto start = Clock::now();
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  ssize_t n;
  while ((n = read(fd, buffer.get(), piece)) > 0) {
  }
  double seconds = Since(start);
  close(fd);
  // The loop ends with 0 at the end of the file and -1 on an error; a partial read must not pass
  // for a fast one.
  return n == 0 ? seconds : 0;
}

void Settle() {
  sync();
}

bool Same_Bytes(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  const size_t piece = 8u << 20;
  std::unique_ptr<char[]> ba(new char[piece]), bb(new char[piece]);
  for (;;) {
    fa.read(ba.get(), piece);
    fb.read(bb.get(), piece);
    // At the end of a file read delivers a short piece and gcount tells how much, so files of
    // different length part here.
    if (fa.gcount() != fb.gcount()) return false;
    if (fa.gcount() == 0) return true;
    if (std::memcmp(ba.get(), bb.get(), static_cast<size_t>(fa.gcount())) != 0) return false;
  }
}

int64_t Free_Bytes(const std::string& path) {
  struct statvfs st;
  if (statvfs(path.c_str(), &st) != 0) return -1;
  // f_bavail leaves out blocks reserved for root, so this is what an ordinary user can still
  // write.
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

std::string Tail(const std::string& log, int lines) {
  std::ifstream in(log);
  std::vector<std::string> all;
  for (std::string l; std::getline(in, l);) all.push_back(l);
  std::string out;
  // Ten lines with a limit of 8 start at index 2. The comparison keeps the unsigned subtraction
  // from wrapping when the log is shorter.
  size_t from = all.size() > static_cast<size_t>(lines) ? all.size() - lines : 0;
  for (size_t i = from; i < all.size(); ++i) out += "  | " + all[i] + "\n";
  return out;
}
