#include "platform/dos/dos_exec.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_lzh.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_stream.h"

extern char** environ;

using namespace dos_host;

namespace {

// The descriptor the extractor reads the archive from: the very file the
// names were checked in, whatever its path leads to by then.
constexpr int kArchiveFd = 3;
constexpr int kLharcError = 2;

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The current directory of the current drive, opened beneath its root and
// checked to be the one entered.
Fd OpenCurrentDir(int* dos_error) {
  const Drive& drv = S().drives[S().current];
  Fd fd = OpenBeneath(S().current, drv.cwd_host, drv.cwd_host.size(), O_RDONLY | O_DIRECTORY);
  struct stat st;
  if (!fd.ok() || fstat(fd.get(), &st) != 0 || st.st_dev != drv.cwd_dev ||
      st.st_ino != drv.cwd_ino) {
    *dos_error = kDosPathNotFound;
    return Fd();
  }
  return fd;
}

int SpawnError(int err) {
  switch (err) {
    case ENOMEM:
    case EAGAIN:
      return kDosNoMemory;
    default:
      return kDosGeneralFailure;
  }
}

// lhasa: 0 done, 1 some members failed (CRC, cut short); anything else,
// or a signal, is an error.
int LharcCode(int status) {
  if (!WIFEXITED(status)) return kLharcError;
  int code = WEXITSTATUS(status);
  return code <= 1 ? code : kLharcError;
}

int RunExtractor(int archive_fd, int dir_fd, int* exit_code) {
  // dup2 onto itself would leave close-on-exec set.
  Fd moved;
  if (archive_fd == kArchiveFd) {
    moved = Fd(fcntl(archive_fd, F_DUPFD_CLOEXEC, kArchiveFd + 1));
    if (!moved.ok()) return kDosGeneralFailure;
    archive_fd = moved.get();
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return kDosNoMemory;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return kDosNoMemory;
  }
  // No questions (stdin is empty), no output on the screen; the child gets
  // the default signal handling and no blocked signals.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  int rc = posix_spawn_file_actions_addfchdir_np(&actions, dir_fd);
  if (!rc) rc = posix_spawn_file_actions_adddup2(&actions, archive_fd, kArchiveFd);
  if (!rc) rc = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!rc) rc = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (!rc) rc = posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (!rc) rc = posix_spawn_file_actions_addclosefrom_np(&actions, kArchiveFd + 1);
  std::string archive = "/dev/fd/" + std::to_string(kArchiveFd);
  char cmd[] = "lhasa", op[] = "xfq";
  char* argv[] = {cmd, op, archive.data(), nullptr};
  pid_t pid = -1;
  if (!rc) rc = posix_spawnp(&pid, cmd, &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc) return SpawnError(rc);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return kDosGeneralFailure;
  }
  // The extractor wrote into the directory behind the layer's back.
  InvalidateAll();
  *exit_code = LharcCode(status);
  return 0;
}

bool IsSwitch(const std::string& arg) {
  return !arg.empty() && (arg[0] == '/' || arg[0] == '-');
}

int Lharc(const std::vector<std::string>& args, int* exit_code) {
  std::vector<std::string> rest;
  for (const std::string& a : args)
    if (!IsSwitch(a)) rest.push_back(a);
  // Only unpacking of a whole archive is carried out.
  std::string command = rest.empty() ? "" : Upper(rest[0]);
  if (rest.size() != 2 || (command != "X" && command != "E")) {
    *exit_code = kLharcError;
    return 0;
  }
  int err = 0;
  FILE* archive = Dos_FOpen(rest[1].c_str(), "rb", &err);
  if (!archive) {
    *exit_code = kLharcError;
    return 0;
  }
  bool safe = true;
  Dos_LzhWalk walk = Dos_WalkLzh(archive, [&](const Dos_LzhMember& m) {
    safe = !m.special && Dos_LzhNameSafe(m.name);
    return safe;
  });
  int result = 0;
  if (walk != Dos_LzhWalk::kOk || !safe) {
    result = Fail(kDosBadFormat);
  } else {
    Fd dir = OpenCurrentDir(&err);
    result = dir.ok() ? RunExtractor(fileno(archive), dir.get(), exit_code) : Fail(err);
  }
  std::fclose(archive);
  return result;
}

}  // namespace

int Dos_Exec(const char* program, const std::vector<std::string>& args, int* exit_code) {
  EnsureInit();
  Resolved r;
  if (int err = Resolve(program, &r)) return Fail(err);
  if (r.kind != kFile) return Fail(r.kind == kNone ? kDosFileNotFound : kDosAccessDenied);
  int code = 0;
  int err = kDosBadFormat;
  if (Upper(r.dos.empty() ? "" : r.dos.back()) == "LHARC.EXE") err = Lharc(args, &code);
  if (err) return Fail(err);
  if (exit_code) *exit_code = code;
  return 0;
}
