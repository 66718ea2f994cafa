/*
 * Wraps the layer's system calls so that each first asks Fault() whether to fail. While
 * g_watch_calls is off that costs one test; once it is on, FaultSlow counts the call, tells the
 * watcher and fails the one call that Dos_InjectFault chose. The counts, the chosen fault and the
 * marked streams share one state, which arming, counting and watching all reset first through
 * Dos_ClearFaults.
 */
#include "platform/dos/dos_sys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace dos_host {

// Read without the mutex, so it is to be switched while no other thread is making calls.
bool g_watch_calls = false;

namespace {

struct Faults {
  long calls[kDosCallKinds] = {};
  int kind = -1;  // -1: count only
  long nth = 0;
  int err = 0;
  bool fired = false;
  // The errno of the injected fault, by stream, until ForgetFailed drops it.
  std::unordered_map<FILE*, int> failed;
  std::function<void(Dos_Call, int)> watch;
  // Calls come from writer threads too: they are counted (and watched) one
  // at a time.
  std::mutex mutex;
};
Faults& F() {
  static Faults faults;
  return faults;
}

}  // namespace

// With kind kWrite and nth 3, two writes pass, the third fails with err and the fourth passes
// again. The watcher runs with the mutex held, so it must not make watched calls itself: they
// would wait for the same lock.
bool FaultSlow(Dos_Call kind, int fd) {
  Faults& f = F();
  std::lock_guard<std::mutex> lock(f.mutex);
  if (f.watch) f.watch(kind, fd);
  int k = static_cast<int>(kind);
  long n = ++f.calls[k];
  if (k != f.kind || n != f.nth) return false;
  f.fired = true;
  errno = f.err;
  return true;
}

void MarkFailed(FILE* stream) {
  if (!g_watch_calls) return;
  std::lock_guard<std::mutex> lock(F().mutex);
  F().failed[stream] = F().err;
}
int FailedWith(FILE* stream) {
  if (!g_watch_calls) return 0;
  std::lock_guard<std::mutex> lock(F().mutex);
  auto it = F().failed.find(stream);
  return it == F().failed.end() ? 0 : it->second;
}
void ForgetFailed(FILE* stream) {
  if (!g_watch_calls) return;
  std::lock_guard<std::mutex> lock(F().mutex);
  F().failed.erase(stream);
}

int SysOpenAt(int dir_fd, const char* name, int flags, mode_t mode) {
  if (Fault(Dos_Call::kOpen)) return -1;
  return openat(dir_fd, name, flags, mode);
}

ssize_t SysPread(int fd, void* buf, size_t n, off_t at) {
  if (Fault(Dos_Call::kRead)) return -1;
  ssize_t got;
  do got = pread(fd, buf, n, at);
  while (got < 0 && errno == EINTR);
  return got;
}

// The whole buffer counts as one call for fault injection, however many writes it takes.
int SysWriteAll(int fd, const void* buf, size_t n) {
  if (Fault(Dos_Call::kWrite)) return -1;
  const char* p = static_cast<const char*>(buf);
  while (n > 0) {
    ssize_t put = write(fd, p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return -1;
    // A write of nothing would repeat without end, so it is reported as a full disk.
    if (put == 0) {
      errno = ENOSPC;
      return -1;
    }
    p += put;
    n -= static_cast<size_t>(put);
  }
  return 0;
}

int SysFsync(int fd) {
  if (Fault(Dos_Call::kFsync, fd)) return -1;
  int rc;
  do rc = fsync(fd);
  while (rc != 0 && errno == EINTR);
  return rc;
}

int SysRename(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  if (Fault(Dos_Call::kRename)) return -1;
  if (syscall(SYS_renameat2, from_dir, from, to_dir, to, flags) == 0) return 0;
  // Only RENAME_NOREPLACE is imitated. An unsupported RENAME_EXCHANGE returns with its errno,
  // which lets the caller choose another way.
  if (flags != RENAME_NOREPLACE || (errno != EINVAL && errno != ENOSYS)) return -1;
  struct stat st;
  // Links are not followed, so even a dangling link counts as an existing name.
  if (fstatat(to_dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return renameat(from_dir, from, to_dir, to);
}

// Counted as kRename, so one kind of fault reaches both ways of giving a file its name.
int SysLinkAt(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  if (Fault(Dos_Call::kRename)) return -1;
  return linkat(from_dir, from, to_dir, to, flags);
}

int SysUnlinkAt(int dir_fd, const char* name, int flags) {
  if (Fault(Dos_Call::kUnlink)) return -1;
  return unlinkat(dir_fd, name, flags);
}

int SysMkdirAt(int dir_fd, const char* name, mode_t mode) {
  if (Fault(Dos_Call::kMkdir)) return -1;
  return mkdirat(dir_fd, name, mode);
}

}  // namespace dos_host

void Dos_InjectFault(Dos_Call kind, long nth, int err) {
  Dos_ClearFaults();
  dos_host::Faults& f = dos_host::F();
  f.kind = static_cast<int>(kind);
  f.nth = nth;
  f.err = err;
  dos_host::g_watch_calls = true;
}

void Dos_CountCalls() {
  Dos_ClearFaults();
  dos_host::g_watch_calls = true;
}

long Dos_Calls(Dos_Call kind) {
  return dos_host::F().calls[static_cast<int>(kind)];
}

bool Dos_FaultFired() {
  return dos_host::F().fired;
}

// The watcher is stored last because Dos_CountCalls clears any earlier one.
void Dos_WatchCalls(std::function<void(Dos_Call kind, int fd)> watch) {
  Dos_CountCalls();
  dos_host::F().watch = std::move(watch);
}

void Dos_ClearFaults() {
  dos_host::g_watch_calls = false;
  dos_host::Faults& f = dos_host::F();
  std::lock_guard<std::mutex> lock(f.mutex);
  for (long& n : f.calls) n = 0;
  f.kind = -1;
  f.nth = 0;
  f.err = 0;
  f.fired = false;
  f.failed.clear();
  f.watch = nullptr;
}
