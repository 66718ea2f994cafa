#include "platform/dos/dos_durable.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_sys.h"
#include "platform/dos/dos_time.h"

using namespace dos_host;

namespace {

// A deletion of this many files or more goes to this many threads.
constexpr size_t kDeleteBatchFrom = 16;
constexpr unsigned kDeleteThreads = 8;
constexpr size_t kFilesPerHelper = 8;

// Threads kept for the deletions of a run, made at the first one: a tree of
// many small directories does not pay for new threads in each.
class Delete_Pool {
 public:
  // Never destroyed: its helpers wait until the process ends, so that no
  // exit path (nor a forked child) has threads to join.
  static Delete_Pool& Get(unsigned helpers) {
    static Delete_Pool* pool = new Delete_Pool(helpers);
    return *pool;
  }
  // work(i) for every i < n, on the helpers and the caller; returns when
  // all are done.
  void Run(size_t n, const std::function<void(size_t)>& work) {
    std::unique_lock<std::mutex> lock(mutex_);
    work_ = &work;
    n_ = n;
    next_.store(0);
    // A few files need few helpers: each one woken is a call or two more.
    size_t wanted = std::min(helpers_, n / kFilesPerHelper);
    slots_ = wanted;
    busy_ = wanted;
    ++round_;
    lock.unlock();
    for (size_t i = 0; i < wanted; ++i) wake_.notify_one();
    Drain(work, n);
    lock.lock();
    idle_.wait(lock, [this] { return busy_ == 0; });
    work_ = nullptr;
  }

 private:
  explicit Delete_Pool(unsigned helpers) {
    for (unsigned t = 0; t < helpers; ++t) {
      try {
        std::thread([this] { Help(); }).detach();
        ++helpers_;
      } catch (...) {
        break;  // fewer helpers; the caller works too
      }
    }
  }
  void Drain(const std::function<void(size_t)>& work, size_t n) {
    for (size_t i; (i = next_.fetch_add(1)) < n;) work(i);
  }
  void Help() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return round_ != seen && slots_ > 0; });
      seen = round_;
      --slots_;
      const std::function<void(size_t)>* work = work_;
      size_t n = n_;
      lock.unlock();
      Drain(*work, n);
      lock.lock();
      if (--busy_ == 0) idle_.notify_all();
    }
  }

  size_t helpers_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  const std::function<void(size_t)>* work_ = nullptr;
  size_t n_ = 0;
  std::atomic<size_t> next_{0};
  size_t busy_ = 0;
  size_t slots_ = 0;  // helpers still to join this round
  uint64_t round_ = 0;
};

// The stamp of entry `name` of `dir_fd` ("" for the descriptor itself),
// without following a link; false when there is none. *mode gets its type.
bool StampAt(int dir_fd, const char* name, Dos_FileStamp* stamp, mode_t* mode) {
  struct statx sx;
  // AT_EMPTY_PATH makes statx describe dir_fd itself, which may then be a plain file, as
  // Dos_GetStreamStamp needs.
  int flags = AT_SYMLINK_NOFOLLOW | (name[0] ? 0 : AT_EMPTY_PATH);
  if (statx(dir_fd, name, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  stamp->id.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  stamp->id.ino = sx.stx_ino;
  // stx_mask tells whether the file system supplied a birth time; stx_btime means nothing without
  // that bit.
  bool born = sx.stx_mask & STATX_BTIME;
  stamp->id.birth_sec = born ? sx.stx_btime.tv_sec : 0;
  stamp->id.birth_nsec = born ? sx.stx_btime.tv_nsec : 0;
  stamp->size = static_cast<int64_t>(sx.stx_size);
  stamp->mtime_sec = sx.stx_mtime.tv_sec;
  stamp->mtime_nsec = sx.stx_mtime.tv_nsec;
  stamp->ctime_sec = sx.stx_ctime.tv_sec;
  stamp->ctime_nsec = sx.stx_ctime.tv_nsec;
  *mode = sx.stx_mode;
  return true;
}

// Lets a failed check store its reason and set the DOS error in one return statement. A null `out`
// is allowed.
int Report(Dos_Change* out, Dos_Change change, int dos_error) {
  if (out) *out = change;
  return dos_error ? Fail(dos_error) : 0;
}

bool IsCwdBelow(int drive, const std::vector<std::string>& host) {
  const Drive& drv = S().drives[drive];
  if (host.size() > drv.cwd_host.size()) return false;
  for (size_t i = 0; i < host.size(); ++i)
    if (host[i] != drv.cwd_host[i]) return false;
  return true;
}

// Deletes entry `leaf` of `dir_fd` only while it is the stamped file,
// unchanged: 0 or the DOS error, which the caller records. `counted`: the
// unlink is one of the layer's counted calls (off only on the threads of a
// batch, which run while no test counts).
int CheckAndUnlink(int dir_fd, const std::string& leaf, const Dos_FileStamp& stamp,
                   Dos_Change* change, bool counted) {
  Dos_FileStamp now;
  mode_t mode = 0;
  *change = Dos_Change::kNone;
  if (!StampAt(dir_fd, leaf.c_str(), &now, &mode)) {
    if (errno == ENOENT || errno == ENOTDIR) {
      *change = Dos_Change::kGone;
      return kDosFileNotFound;
    }
    return FromErrno(errno);
  }
  if (!S_ISREG(mode) || !SameFile(now.id, stamp.id))
    *change = Dos_Change::kIdentity;
  else if (now.size != stamp.size)
    *change = Dos_Change::kSize;
  else if (now.mtime_sec != stamp.mtime_sec || now.mtime_nsec != stamp.mtime_nsec)
    *change = Dos_Change::kMtime;
  else if (now.ctime_sec != stamp.ctime_sec || now.ctime_nsec != stamp.ctime_nsec)
    *change = Dos_Change::kCtime;
  if (*change != Dos_Change::kNone) return kDosAccessDenied;
  if (!(mode & S_IWUSR)) return kDosAccessDenied;  // read-only, as Dos_Delete
  int rc = counted ? SysUnlinkAt(dir_fd, leaf.c_str(), 0) : unlinkat(dir_fd, leaf.c_str(), 0);
  if (rc != 0) return FromErrno(errno);
  return 0;
}

int DeleteAt(int dir_fd, const std::string& leaf, const Dos_FileStamp& stamp, Dos_Change* change) {
  Dos_Change found = Dos_Change::kNone;
  int err = CheckAndUnlink(dir_fd, leaf, stamp, &found, true);
  if (change) *change = found;
  return err ? Fail(err) : 0;
}

bool ValidLeaf(const std::string& leaf) {
  return !leaf.empty() && leaf != "." && leaf != ".." && leaf.find('/') == std::string::npos;
}

// A path below a drive's root that could not be opened: what is there
// instead.
int NotOpened(Dos_Change* change) {
  if (errno == ENOENT) return Report(change, Dos_Change::kGone, kDosFileNotFound);
  if (errno == ENOTDIR || errno == ELOOP || errno == EXDEV)
    return Report(change, Dos_Change::kIdentity, kDosAccessDenied);
  return Fail(FromErrno(errno));
}

bool DriveExists(int drive) {
  EnsureInit();
  return drive >= 0 && drive < kDriveCount && S().drives[drive].exists;
}

}  // namespace

int Dos_MkDirDurable(const char* dos_path, Dos_FileId* made) {
  Resolved r;
  if (int err = Resolve(dos_path, &r)) return err;
  if (r.kind != kNone || r.dos.empty() || r.blocked) return Fail(kDosAccessDenied);
  Fd parent = OpenBeneath(r.drive, r.host, r.host.size() - 1, O_RDONLY | O_DIRECTORY);
  if (!parent.ok()) return Fail(kDosPathNotFound);
  if (SysMkdirAt(parent.get(), r.leaf().c_str(), 0777) != 0) return Fail(FromErrno(errno));
  Invalidate(r.parent_host);
  if (SysFsync(parent.get()) != 0) {
    int err = FromErrno(errno);
    SysUnlinkAt(parent.get(), r.leaf().c_str(), AT_REMOVEDIR);
    return Fail(err);
  }
  if (made) {
    *made = Dos_FileId();
    IdentityAt(parent.get(), r.leaf().c_str(), made);
    made->host_name = r.leaf();
  }
  return 0;
}

int Dos_SyncDir(const char* dos_path) {
  Resolved r;
  if (int err = Resolve(dos_path, &r)) return err;
  if (r.kind != kDir) return Fail(kDosPathNotFound);
  // All parts of the path are opened here, not all but the last, since the directory itself is
  // synced.
  Fd dir = OpenBeneath(r.drive, r.host, r.host.size(), O_RDONLY | O_DIRECTORY);
  if (!dir.ok()) return Fail(kDosPathNotFound);
  if (SysFsync(dir.get()) != 0) return Fail(FromErrno(errno));
  return 0;
}

int Dos_GetFileStamp(const char* dos_path, Dos_FileStamp* stamp) {
  Resolved r;
  if (int err = Resolve(dos_path, &r)) return err;
  if (r.kind != kFile) return Fail(kDosFileNotFound);
  int err = 0;
  Fd parent = OpenParent(r, &err);
  if (!parent.ok()) return Fail(err);
  Dos_FileStamp found;
  mode_t mode = 0;
  // The entry is looked at again through the parent, so one that vanished or became a link since
  // Resolve is refused.
  if (!StampAt(parent.get(), r.leaf().c_str(), &found, &mode) || !S_ISREG(mode))
    return Fail(kDosFileNotFound);
  // Lets Dos_DeleteIfUnchanged notice when the same DOS name later leads to another host name.
  found.id.host_name = r.leaf();
  if (stamp) *stamp = std::move(found);
  return 0;
}

int Dos_GetStreamStamp(FILE* stream, Dos_FileStamp* stamp) {
  mode_t mode = 0;
  Dos_FileStamp found;
  if (!stream || fileno(stream) < 0 || !StampAt(fileno(stream), "", &found, &mode))
    return Fail(kDosInvalidHandle);
  if (stamp) *stamp = std::move(found);
  return 0;
}

int Dos_DeleteIfUnchanged(const char* dos_path, const Dos_FileStamp& stamp, Dos_Change* change) {
  if (change) *change = Dos_Change::kNone;
  Resolved r;
  if (int err = Resolve(dos_path, &r)) return err;
  if (r.kind == kNone) return Report(change, Dos_Change::kGone, kDosFileNotFound);
  if (r.kind != kFile) return Report(change, Dos_Change::kIdentity, kDosAccessDenied);
  int err = 0;
  Fd parent = OpenParent(r, &err);
  if (!parent.ok()) return Fail(err);
  if (!stamp.id.host_name.empty() && stamp.id.host_name != r.leaf())
    return Report(change, Dos_Change::kIdentity, kDosAccessDenied);
  if (int e = DeleteAt(parent.get(), r.leaf(), stamp, change)) return e;
  Invalidate(r.parent_host);
  return 0;
}

int Dos_RmDirIfSame(const char* dos_path, const Dos_FileId& id, Dos_Change* change) {
  if (change) *change = Dos_Change::kNone;
  Resolved r;
  if (int err = Resolve(dos_path, &r)) return err;
  if (r.kind == kNone) return Report(change, Dos_Change::kGone, kDosFileNotFound);
  if (r.kind != kDir || r.dos.empty())
    return Report(change, Dos_Change::kIdentity, kDosAccessDenied);
  if (IsCwdBelow(r.drive, r.host)) return Fail(kDosCurrentDirectory);
  int err = 0;
  Fd parent = OpenParent(r, &err);
  if (!parent.ok()) return Fail(err);
  Dos_FileStamp now;
  mode_t mode = 0;
  if (!StampAt(parent.get(), r.leaf().c_str(), &now, &mode))
    return Report(change, Dos_Change::kGone, kDosFileNotFound);
  if (!S_ISDIR(mode) || (!id.host_name.empty() && id.host_name != r.leaf()) ||
      !SameFile(now.id, id))
    return Report(change, Dos_Change::kIdentity, kDosAccessDenied);
  if (SysUnlinkAt(parent.get(), r.leaf().c_str(), AT_REMOVEDIR) != 0) {
    if (errno == ENOTEMPTY || errno == EEXIST)
      return Report(change, Dos_Change::kNotEmpty, kDosAccessDenied);
    return Fail(FromErrno(errno));
  }
  Invalidate(r.parent_host);
  Invalidate(r.host_path);
  return 0;
}

int Dos_GetDirRef(const char* dos_path, Dos_DirRef* ref) {
  Resolved r;
  if (int err = Resolve(dos_path, &r)) return err;
  if (r.kind != kDir) return Fail(kDosPathNotFound);
  int err = 0;
  Fd parent = OpenParent(r, &err);
  if (!parent.ok()) return Fail(err);
  struct stat st;
  Dos_FileId id;
  if (!StatIdAt(parent.get(), r.leaf().c_str(), &st, &id) || !S_ISDIR(st.st_mode))
    return Fail(kDosPathNotFound);
  if (!r.host.empty()) id.host_name = r.leaf();
  if (ref) {
    ref->drive = r.drive;
    ref->host = std::move(r.host);
    ref->id = std::move(id);
  }
  return 0;
}

Dos_HeldDir::~Dos_HeldDir() {
  Close();
}

void Dos_HeldDir::Close() {
  if (changed_) Invalidate(HostOf(drive_, host_));
  changed_ = false;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

int Dos_HeldDir::Open(const Dos_DirRef& ref, Dos_Change* change) {
  Close();
  if (change) *change = Dos_Change::kNone;
  if (!DriveExists(ref.drive)) return Fail(kDosInvalidDrive);
  Fd fd = OpenBeneath(ref.drive, ref.host, ref.host.size(), O_RDONLY | O_DIRECTORY);
  if (!fd.ok()) return NotOpened(change);
  Dos_FileId now;
  if (!IdentityAt(fd.get(), "", &now) || !SameFile(now, ref.id))
    return Report(change, Dos_Change::kIdentity, kDosAccessDenied);
  fd_ = fd.release();
  drive_ = ref.drive;
  host_ = ref.host;
  id_ = ref.id;
  return 0;
}

int Dos_HeldDir::MkDir(const char* leaf) {
  if (fd_ < 0) return Fail(kDosInvalidHandle);
  if (!ValidLeaf(leaf)) return Fail(kDosAccessDenied);
  if (SysMkdirAt(fd_, leaf, 0777) != 0)
    return Fail(errno == EEXIST ? kDosAccessDenied : FromErrno(errno));
  Invalidate(HostOf(drive_, host_));
  return 0;
}

std::string Dos_HeldDir::HostPath() const {
  return fd_ < 0 ? std::string() : HostOf(drive_, host_);
}

int Dos_HeldDir::DeleteIfUnchanged(const Dos_FileStamp& stamp, Dos_Change* change) {
  if (change) *change = Dos_Change::kNone;
  if (fd_ < 0) return Fail(kDosInvalidHandle);
  if (!ValidLeaf(stamp.id.host_name)) return Report(change, Dos_Change::kGone, kDosFileNotFound);
  int err = DeleteAt(fd_, stamp.id.host_name, stamp, change);
  if (err == 0) changed_ = true;
  return err;
}

int Dos_HeldDir::DeleteEachIfUnchanged(const std::vector<const Dos_FileStamp*>& stamps,
                                       std::vector<int>* errors, std::vector<Dos_Change>* changes) {
  size_t n = stamps.size();
  errors->assign(n, 0);
  changes->assign(n, Dos_Change::kNone);
  if (fd_ < 0) {
    errors->assign(n, Fail(kDosInvalidHandle));
    return 0;
  }
  auto one = [&](size_t i, bool counted) {
    const Dos_FileStamp& stamp = *stamps[i];
    if (!ValidLeaf(stamp.id.host_name)) {
      (*changes)[i] = Dos_Change::kGone;
      (*errors)[i] = kDosFileNotFound;
      return;
    }
    (*errors)[i] = CheckAndUnlink(fd_, stamp.id.host_name, stamp, &(*changes)[i], counted);
  };
  // While a test counts or fails the layer's calls they come one by one,
  // in order, so that every one of them can be the one that fails.
  unsigned threads = std::min(kDeleteThreads, std::thread::hardware_concurrency());
  if (g_watch_calls || n < kDeleteBatchFrom || threads < 2) {
    for (size_t i = 0; i < n; ++i) one(i, true);
  } else {
    // The unlink waits for the device (a discard, the journal): many at
    // once. Each file is still checked right before its own unlink.
    Delete_Pool::Get(threads - 1).Run(n, [&](size_t i) { one(i, false); });
  }
  int last = 0;
  for (size_t i = 0; i < n; ++i) {
    if ((*errors)[i] == 0)
      changed_ = true;
    else
      last = (*errors)[i];
  }
  if (last) Fail(last);
  return 0;
}

int Dos_HeldDir::List(std::vector<Dos_HostEntry>* entries) {
  if (fd_ < 0) return Fail(kDosInvalidHandle);
  if (changed_) Invalidate(HostOf(drive_, host_));
  changed_ = false;
  // The DOS names come from the layer's listing, when it is of this very
  // directory.
  int err = 0;
  auto list = ListHeldDir(drive_, host_, fd_, &err);
  if (list && (list->dev != id_.dev || list->ino != id_.ino)) list = nullptr;
  // Read through the held descriptor itself, from its start: a second
  // descriptor and a DIR stream would cost four more calls.
  if (lseek(fd_, 0, SEEK_SET) != 0) return Fail(FromErrno(errno));
  std::vector<Dos_HostEntry> found;
  alignas(8) char buf[32768];
  for (;;) {
    long n = syscall(SYS_getdents64, fd_, buf, sizeof buf);
    if (n < 0) return Fail(FromErrno(errno));
    if (n == 0) break;
    for (long pos = 0; pos < n;) {
      const auto* d = reinterpret_cast<const struct dirent64*>(buf + pos);
      pos += d->d_reclen;
      const char* name = d->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      unsigned char type = d->d_type;
      if (type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = IFTODT(st.st_mode);
      }
      Dos_HostEntry e;
      switch (type) {
        case DT_REG:
          e.type = Dos_HostType::kFile;
          break;
        case DT_DIR:
          e.type = Dos_HostType::kDir;
          break;
        case DT_LNK:
          e.type = Dos_HostType::kLink;
          break;
        case DT_FIFO:
          e.type = Dos_HostType::kFifo;
          break;
        case DT_SOCK:
          e.type = Dos_HostType::kSocket;
          break;
        case DT_CHR:
        case DT_BLK:
          e.type = Dos_HostType::kDevice;
          break;
        default:
          continue;
      }
      e.name = name;
      if (list) {
        auto it = list->by_host.find(e.name);
        if (it != list->by_host.end())
          e.dos_name = list->entries[static_cast<size_t>(it->second)].dos;
      }
      found.push_back(std::move(e));
    }
  }
  if (entries) *entries = std::move(found);
  return 0;
}

namespace {

// A held file from its statx, when it is a regular file.
bool HeldFileAt(int dir_fd, const std::string& host, Dos_HeldFile* file) {
  mode_t mode = 0;
  if (!StampAt(dir_fd, host.c_str(), &file->stamp, &mode) || !S_ISREG(mode)) return false;
  file->stamp.id.host_name = host;
  file->read_only = !(mode & S_IWUSR);
  Dos_PackTime(static_cast<time_t>(file->stamp.mtime_sec), &file->date, &file->time);
  return true;
}

}  // namespace

int Dos_HeldDir::Files(std::vector<Dos_HeldFile>* files) {
  files->clear();
  if (fd_ < 0) return Fail(kDosInvalidHandle);
  if (changed_) Invalidate(HostOf(drive_, host_));
  changed_ = false;
  int err = 0;
  // Listed through the descriptor, so it is of the directory held; its
  // identity is checked all the same.
  auto list = ListHeldDir(drive_, host_, fd_, &err);
  if (!list) return Fail(err ? err : kDosPathNotFound);
  if (list->dev != id_.dev || list->ino != id_.ino) return Fail(kDosAccessDenied);
  for (const DirEntry& e : list->entries) {
    if (e.is_dir || e.dos.empty()) continue;
    Dos_HeldFile f;
    // Gone or replaced by something else since the listing: not shown.
    if (!HeldFileAt(fd_, e.host, &f)) continue;
    f.dos_name = e.dos;
    files->push_back(std::move(f));
  }
  return 0;
}

namespace {

ssize_t ReadFd(void* cookie, char* buf, size_t n) {
  int fd = static_cast<int>(reinterpret_cast<intptr_t>(cookie));
  ssize_t got;
  do got = read(fd, buf, n);
  while (got < 0 && errno == EINTR);
  // The stream has no descriptor to show: the cause is kept here.
  if (got < 0) Fail(FromErrno(errno));
  return got;
}

int CloseFd(void* cookie) {
  return close(static_cast<int>(reinterpret_cast<intptr_t>(cookie)));
}

}  // namespace

int Dos_GetFdStamp(int fd, Dos_FileStamp* stamp) {
  mode_t mode = 0;
  Dos_FileStamp found;
  if (fd < 0 || !StampAt(fd, "", &found, &mode)) return Fail(kDosInvalidHandle);
  if (stamp) *stamp = std::move(found);
  return 0;
}

int Dos_HeldDir::Stamp(const std::string& host_name, Dos_HeldFile* file) {
  if (fd_ < 0) return Fail(kDosInvalidHandle);
  if (!ValidLeaf(host_name) || !HeldFileAt(fd_, host_name, file)) return Fail(kDosFileNotFound);
  return 0;
}

FILE* Dos_HeldDir::OpenRead(const Dos_HeldFile& file, uint8_t* attrib, int* fd_out,
                            int* dos_error) {
  *dos_error = 0;
  *fd_out = -1;
  const std::string& leaf = file.stamp.id.host_name;
  if (fd_ < 0 || !ValidLeaf(leaf)) {
    *dos_error = Fail(fd_ < 0 ? kDosInvalidHandle : kDosFileNotFound);
    return nullptr;
  }
  // Non-blocking, so that a FIFO put in its place cannot hold the open;
  // reads of a regular file do not heed it.
  // Without the access time: a read for protect does not dirty the inode
  // (refused for files of others, which are then opened as usual).
  int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = SysOpenAt(fd_, leaf.c_str(), flags | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = SysOpenAt(fd_, leaf.c_str(), flags);
  if (fd < 0) {
    // A link in its place is no file of the walk.
    *dos_error = Fail(errno == ELOOP || errno == ENOENT ? kDosFileNotFound : FromErrno(errno));
    return nullptr;
  }
  struct stat st = {};
  st.st_mode = S_IFREG | (file.read_only ? 0 : S_IWUSR);
  *attrib = HostAttribOfFd(fd, leaf.c_str(), st);
  // A stream of its own over the descriptor: fdopen would ask the flags
  // again, one more call for every file.
  cookie_io_functions_t io = {ReadFd, nullptr, nullptr, CloseFd};
  FILE* f = fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), "rb", io);
  if (!f) {
    close(fd);
    *dos_error = Fail(kDosNoMemory);
    return nullptr;
  }
  *fd_out = fd;
  return f;
}

int Dos_RmDirRef(const Dos_DirRef& ref, Dos_Change* change) {
  if (change) *change = Dos_Change::kNone;
  if (!DriveExists(ref.drive)) return Fail(kDosInvalidDrive);
  // A root is never removed.
  if (ref.host.empty()) return Report(change, Dos_Change::kIdentity, kDosAccessDenied);
  if (IsCwdBelow(ref.drive, ref.host)) return Fail(kDosCurrentDirectory);
  const std::string& leaf = ref.host.back();
  Fd parent = OpenBeneath(ref.drive, ref.host, ref.host.size() - 1, O_PATH | O_DIRECTORY);
  if (!parent.ok()) return NotOpened(change);
  Dos_FileStamp now;
  mode_t mode = 0;
  if (!StampAt(parent.get(), leaf.c_str(), &now, &mode))
    return Report(change, Dos_Change::kGone, kDosFileNotFound);
  if (!S_ISDIR(mode) || !SameFile(now.id, ref.id))
    return Report(change, Dos_Change::kIdentity, kDosAccessDenied);
  if (SysUnlinkAt(parent.get(), leaf.c_str(), AT_REMOVEDIR) != 0) {
    if (errno == ENOTEMPTY || errno == EEXIST)
      return Report(change, Dos_Change::kNotEmpty, kDosAccessDenied);
    return Fail(FromErrno(errno));
  }
  std::vector<std::string> above(ref.host.begin(), ref.host.end() - 1);
  Invalidate(HostOf(ref.drive, above));
  Invalidate(HostOf(ref.drive, ref.host));
  return 0;
}
