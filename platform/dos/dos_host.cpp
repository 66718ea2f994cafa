/*
 * Turns DOS paths into host files that lie beneath a drive's root directory, and keeps the drive
 * table, the directory cache and the last error. Resolve first normalises a path as text, then
 * walks it one directory at a time, matching each DOS name against a listing from ListDir. ListDir
 * opens the directory through OpenBeneath and reuses a cached listing while the directory's
 * identity and times are unchanged. The descriptor of the last directory listed travels in
 * Resolved to OpenParent, so a later call acts in the directory where the name was looked up.
 * Drive state and cache take no lock; the last error is atomic because another thread sets it.
 */
#include "platform/dos/dos_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_stream.h"
#include "platform/dos/dos_sys.h"
#include "platform/dos/dos_temp_name.h"

namespace dos_host {
namespace {

// Set from the pump's writing thread too.
std::atomic<int> g_last_error{0};

// Keyed by the host path as HostOf spells it. The path alone proves nothing: ListOpened and
// ListHeldDir compare identity and times before they reuse a list.
std::unordered_map<std::string, std::shared_ptr<DirList>>& Cache() {
  static std::unordered_map<std::string, std::shared_ptr<DirList>> cache;
  return cache;
}
// When this many directories are held the whole cache is dropped. Callers still using a list keep
// it alive through their shared_ptr.
constexpr size_t kCacheLimit = 512;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool IsSep(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

State& S() {
  static State state;
  return state;
}

void EnsureInit() {
  if (!S().initialised) Dos_Init("", nullptr);
}

// Both branches fill st before a field of the drive changes, so a failed call leaves the old
// current directory in place. The device and inode stored here are what Resolve later compares
// with the directory it opens.
int SetCwd(int drive, const std::vector<std::string>& host, const std::vector<std::string>& dos,
           const std::vector<std::pair<dev_t, ino_t>>* above, int parent) {
  Drive& drv = S().drives[drive];
  struct stat st;
  // A root has no leaf to ask for in a parent, so it takes the other branch. Since links are not
  // followed, a link put in the leaf's place fails the S_ISDIR test.
  if (parent >= 0 && !host.empty()) {
    if (fstatat(parent, host.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
      return Fail(kDosPathNotFound);
  } else {
    // O_PATH is enough for fstat and does not need read permission on the directory.
    Fd fd = OpenBeneath(drive, host, host.size(), O_PATH | O_DIRECTORY);
    if (!fd.ok() || fstat(fd.get(), &st) != 0) return Fail(kDosPathNotFound);
  }
  drv.cwd_host = host;
  drv.cwd_dos = dos;
  drv.cwd_dev = st.st_dev;
  drv.cwd_ino = st.st_ino;
  // A list of another length cannot be matched to the components. Once it is cleared, LevelId
  // knows just the current directory itself, and paths through the ones above it are walked from
  // the root.
  if (above && above->size() == host.size())
    drv.cwd_above = *above;
  else
    drv.cwd_above.clear();
  return 0;
}

// Errors not listed, such as EACCES, EPERM or ELOOP, come out as access denied. Callers that want
// a failed directory walk reported as path not found must sort that out before they call this, as
// ListDir does.
int FromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
      return kDosPathNotFound;
    case ENAMETOOLONG:
      return kDosPathTooLong;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case ENOMEM:
      return kDosNoMemory;
    case EXDEV:
      return kDosNotSameDevice;
    case ENOSPC:
    case EDQUOT:
      return kDosDiskFull;
    case EFBIG:  // past a file size limit
      return kDosWriteFault;
    case EROFS:
      return kDosWriteProtected;
    case EIO:
      return kDosWriteFault;
    default:
      return kDosAccessDenied;
  }
}

// Returning 0 does not pass through here, so a success leaves the earlier error number standing.
// Relaxed order is enough, as the number announces no other data.
int Fail(int dos_error) {
  g_last_error.store(dos_error, std::memory_order_relaxed);
  return dos_error;
}

Fd& Fd::operator=(Fd&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) close(fd_);
}

void (*g_before_open)(const std::string& rel_path) = nullptr;
bool g_force_fallback = false;

namespace {

// Set once the kernel answers ENOSYS and never cleared, so later opens go straight to the stepwise
// walk.
bool g_no_openat2 = false;

// openat component by component, each one refused when it is a link.
int OpenStepwise(int root_fd, const std::vector<std::string>& comps, size_t count, int flags,
                 mode_t mode) {
  // The root itself is opened afresh as ".", so the caller owns a descriptor apart from the
  // drive's.
  if (count == 0) return openat(root_fd, ".", flags | O_CLOEXEC);
  Fd dir;
  int at = root_fd;
  for (size_t i = 0; i + 1 < count; ++i) {
    // O_NOFOLLOW with O_PATH alone would yield a descriptor for the link itself; O_DIRECTORY makes
    // the open of a link fail.
    Fd next(openat(at, comps[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.ok()) return -1;
    // The move closes the previous directory, which must stay open until the next one has been
    // opened relative to it.
    dir = std::move(next);
    at = dir.get();
  }
  return openat(at, comps[count - 1].c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

}  // namespace

// Checks the components, then asks openat2 for the joined path, and walks by OpenStepwise when
// openat2 is missing or switched off. On failure the result is not ok() and the reason is in
// errno, as with a system call.
Fd OpenBeneath(int drive, const std::vector<std::string>& comps, size_t count, int flags,
               mode_t mode) {
  const Drive& drv = S().drives[drive];
  std::string rel;
  for (size_t i = 0; i < count; ++i) {
    // A slash within a component would add a level that the component count does not show, and
    // ".." would climb. Both count as names that do not exist.
    if (comps[i].empty() || comps[i] == "." || comps[i] == ".." ||
        comps[i].find('/') != std::string::npos) {
      errno = ENOENT;
      return Fd();
    }
    if (i) rel += '/';
    rel += comps[i];
  }
  if (g_before_open) g_before_open(rel);
  if (Fault(Dos_Call::kOpen)) return Fd();
  if (!drv.root_fd.ok()) {
    errno = ENOENT;
    return Fd();
  }
  if (!g_no_openat2 && !g_force_fallback) {
    struct open_how how;
    // openat2 refuses non-zero bytes it does not know, so the whole structure is cleared,
    // including fields a newer header may add.
    std::memset(&how, 0, sizeof how);
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.mode = flags & (O_CREAT | O_TMPFILE) ? mode : 0;
    // An escape from the root fails with EXDEV and a link with ELOOP; ListDir reports both as path
    // not found.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    // An empty path would fail with ENOENT, so the root is asked for as ".".
    const char* path = rel.empty() ? "." : rel.c_str();
    for (int tries = 0; tries < 8; ++tries) {
      long fd = syscall(SYS_openat2, drv.root_fd.get(), path, &how, sizeof how);
      if (fd >= 0) return Fd(static_cast<int>(fd));
      if (errno == EAGAIN) continue;  // a rename raced the walk: walk again
      if (errno != ENOSYS) return Fd();
      g_no_openat2 = true;
      break;
    }
    // After eight raced walks errno is still EAGAIN and the open fails. The stepwise walk is kept
    // for kernels without openat2, not for this case.
    if (!g_no_openat2) return Fd();
  }
  return Fd(OpenStepwise(drv.root_fd.get(), comps, count, flags, mode));
}

// Moving the descriptor out empties the shared Fd, so copies of r lose it too and a second call
// opens the directory again. That also happens for devices and patterns, for which Resolve sets no
// parent_fd. *dos_error is written on failure alone.
Fd OpenParent(const Resolved& r, int* dos_error) {
  if (r.parent_fd && r.parent_fd->ok()) return std::move(*r.parent_fd);
  size_t count = r.host.empty() ? 0 : r.host.size() - 1;
  Fd fd = OpenBeneath(r.drive, r.host, count, O_PATH | O_DIRECTORY);
  if (!fd.ok() && dos_error) *dos_error = kDosPathNotFound;
  return fd;
}

namespace {

void IdOf(const struct statx& sx, Dos_FileId* id) {
  id->dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  id->ino = sx.stx_ino;
  // Not every file system records a birth time. Zero in both fields stands for "not known", and
  // SameFile relies on that.
  bool born = sx.stx_mask & STATX_BTIME;
  id->birth_sec = born ? sx.stx_btime.tv_sec : 0;
  id->birth_nsec = born ? sx.stx_btime.tv_nsec : 0;
}

}  // namespace

bool IdentityAt(int dir_fd, const char* name, Dos_FileId* id) {
  struct statx sx;
  // An empty name means dir_fd itself, which statx accepts only with AT_EMPTY_PATH.
  int flags = AT_SYMLINK_NOFOLLOW | (name[0] ? 0 : AT_EMPTY_PATH);
  if (statx(dir_fd, name, flags, STATX_INO | STATX_BTIME, &sx) != 0) return false;
  IdOf(sx, id);
  return true;
}

bool StatIdAt(int dir_fd, const char* name, struct stat* st, Dos_FileId* id) {
  struct statx sx;
  int flags = AT_SYMLINK_NOFOLLOW | (name[0] ? 0 : AT_EMPTY_PATH);
  if (statx(dir_fd, name, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  IdOf(sx, id);
  *st = {};
  st->st_dev = id->dev;
  st->st_ino = sx.stx_ino;
  st->st_mode = sx.stx_mode;
  st->st_nlink = sx.stx_nlink;
  st->st_uid = sx.stx_uid;
  st->st_gid = sx.stx_gid;
  st->st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
  st->st_size = static_cast<off_t>(sx.stx_size);
  st->st_blksize = static_cast<blksize_t>(sx.stx_blksize);
  st->st_blocks = static_cast<blkcnt_t>(sx.stx_blocks);
  st->st_atim = {sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec};
  st->st_mtim = {sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
  st->st_ctim = {sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec};
  return true;
}

// An inode number can be given to a new file once the old one is deleted; the birth time tells the
// two apart. It counts only when both sides know it: with 0/0 on one side, device and inode decide
// alone.
bool SameFile(const Dos_FileId& a, const Dos_FileId& b) {
  bool births = (a.birth_sec || a.birth_nsec) && (b.birth_sec || b.birth_nsec);
  return a.dev == b.dev && a.ino == b.ino &&
         (!births || (a.birth_sec == b.birth_sec && a.birth_nsec == b.birth_nsec));
}

// The name must match as well as the identity, so another hard link to the same file is not
// accepted. The entry is asked for again in parent_fd, which catches a file replaced since the id
// was taken.
int CheckId(const Resolved& r, int parent_fd, const Dos_FileId& id) {
  if (r.kind != kFile && r.kind != kDir) return Fail(kDosFileNotFound);
  if (r.host.empty() || r.leaf() != id.host_name) return Fail(kDosFileNotFound);
  Dos_FileId now;
  if (!IdentityAt(parent_fd, r.leaf().c_str(), &now) || !SameFile(now, id))
    return Fail(kDosFileNotFound);
  return 0;
}

// The reference points into this object, or to a static for a root, so it must not outlive the
// Resolved or a change to host.
const std::string& Resolved::leaf() const {
  static const std::string dot = ".";
  return host.empty() ? dot : host.back();
}

std::string JoinHost(const std::string& dir, const std::string& name) {
  // Avoids a double slash when the directory is "/": "/" and "a" give "/a".
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Builds text without asking the file system. Here it serves as the key of the cache and of the
// carved table and fills the path fields of Resolved; opens go through OpenBeneath instead.
std::string HostOf(int drive, const std::vector<std::string>& comps) {
  std::string path = S().drives[drive].root;
  for (const std::string& c : comps) path = JoinHost(path, c);
  return path;
}

// Drive 2 with DIR and A.TXT gives "C:\DIR\A.TXT"; with no components it gives "C:\", with the
// separator kept.
std::string DosOf(int drive, const std::vector<std::string>& comps) {
  std::string path;
  path += static_cast<char>('A' + drive);
  path += ":\\";
  for (size_t i = 0; i < comps.size(); ++i) {
    if (i) path += '\\';
    path += comps[i];
  }
  return path;
}

std::string CreateName(const std::string& dos_name) {
  return Dos_NameToHost(S().upper_case ? dos_name : Dos_LowerName(dos_name));
}

// The owner's write bit decides alone: mode 0464 is read-only although the group may write. A
// directory is never read-only here.
bool IsReadOnly(const struct stat& st) {
  return S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}

namespace {

bool ProcFdWorks() {
  // Asked once and remembered for the life of the process.
  static const bool works = access("/proc/self/fd", X_OK) == 0;
  return works;
}

// The extended attribute of entry `name` of a directory, without following
// a link in its place.
ssize_t GetAttrXattrAt(int dir_fd, const char* name, unsigned char* value, size_t size) {
  if (ProcFdWorks()) {
    // lgetxattr takes a path and no directory descriptor, so the entry is reached through the
    // descriptor's link in /proc. That link is followed as it stands mid-path; one at the final
    // name is not.
    std::string path = "/proc/self/fd/" + std::to_string(dir_fd) + "/" + name;
    return lgetxattr(path.c_str(), kDosAttrXattr, value, size);
  }
  // Without /proc the entry must be opened for reading, so an unreadable file seems to have no
  // attribute. O_NONBLOCK keeps a FIFO in its place from blocking the open.
  int fd = openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  ssize_t n = fgetxattr(fd, kDosAttrXattr, value, size);
  close(fd);
  return n;
}

}  // namespace

namespace {

// A negative n means that no extended attribute was read; value is then not looked at.
uint8_t AttribOf(ssize_t n, const unsigned char* value, const char* name, const struct stat& st) {
  uint8_t attrib = 0;
  if (S_ISDIR(st.st_mode)) attrib |= kDosAttrDirectory;
  if (IsReadOnly(st)) attrib |= kDosAttrReadOnly;
  uint32_t stored = 0;
  if (n >= 0 && Dos_ParseAttrXattr(value, static_cast<size_t>(n), &stored)) {
    // A stored value that parses replaces the archive default below, so a file can lose its
    // archive mark. One that does not parse counts as absent.
    attrib |= static_cast<uint8_t>(stored & kDosXattrBits);
  } else if (S_ISREG(st.st_mode)) {
    attrib |= kDosAttrArchive;  // DOS marks every new or changed file
  }
  // ".profile" and "..a" are hidden, "." and ".." are not.
  if (name[0] == '.' && name[1] && !(name[1] == '.' && !name[2])) attrib |= kDosAttrHidden;
  return attrib;
}

}  // namespace

uint8_t HostAttrib(int dir_fd, const char* name, const struct stat& st) {
  // An attribute longer than this buffer fails with ERANGE and so counts as absent.
  unsigned char value[256];
  ssize_t n = GetAttrXattrAt(dir_fd, name, value, sizeof value);
  return AttribOf(n, value, name, st);
}

uint8_t HostAttribOfFd(int fd, const char* name, const struct stat& st) {
  unsigned char value[256];
  ssize_t n = fgetxattr(fd, kDosAttrXattr, value, sizeof value);
  return AttribOf(n, value, name, st);
}

// The pointer leads into the drive state, so it holds only until that table changes. Null means
// that nothing is hidden in this directory.
const std::vector<std::string>* CarvedNames(const std::string& host_dir) {
  auto it = S().carved.find(host_dir);
  return it == S().carved.end() ? nullptr : &it->second;
}

void BuildNames(std::vector<DirEntry>* entries) {
  std::vector<std::string> names;
  names.reserve(entries->size());
  for (const DirEntry& e : *entries) names.push_back(e.host);
  std::vector<std::string> dos = Dos_MapNames(names);
  // The mapped names must come back in the order of the input, as entry i takes name i.
  for (size_t i = 0; i < entries->size(); ++i) (*entries)[i].dos = std::move(dos[i]);
}

namespace {

// The fixed head of a getdents64 record; the name follows it.
struct LinuxDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
};
// The fields take 8 + 8 + 2 + 1 = 19 bytes, but sizeof would give 24 because of padding, so it
// cannot be used to find the name.
constexpr size_t kDirentNameOffset = 19;
static_assert(offsetof(struct dirent64, d_name) == kDirentNameOffset, "getdents64 layout");

// Sorts one raw name into the list. The DOS name it leaves empty is filled by BuildNames once the
// whole directory has been read.
void AddEntry(int dir_fd, const char* name, unsigned char type,
              const std::vector<std::string>* carved, DirList* list) {
  if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) return;
  std::string folded;
  // Must come before the filters below: links, carved names and temporaries are not listed, but
  // they still clash with a new file of that name. Resolve reads this set to mark a missing leaf
  // as blocked.
  if (Dos_HostToName(name, &folded)) list->folded.insert(Dos_UpperName(folded));
  // Some file systems do not report a type, so the entry is asked for itself. One that vanished
  // meanwhile is skipped, and a link stays DT_UNKNOWN and is dropped below.
  if (type == DT_UNKNOWN) {
    struct stat est;
    if (fstatat(dir_fd, name, &est, AT_SYMLINK_NOFOLLOW) != 0) return;
    type = S_ISDIR(est.st_mode) ? DT_DIR : S_ISREG(est.st_mode) ? DT_REG : DT_UNKNOWN;
  }
  if (type != DT_DIR && type != DT_REG) return;
  // The layer's own temporaries are no files of the user's.
  if (type == DT_REG && Dos_IsTempName(name)) {
    list->temporaries.emplace_back(name);
    return;
  }
  if (carved) {
    for (const std::string& c : *carved)
      if (c == name) return;
  }
  list->entries.push_back({name, "", type == DT_DIR});
}

// Removes the temporaries of `names` that a run which is gone left behind:
// regular files of ours, owned by this user (another user's processes may be
// hidden from us). True when one was removed.
bool RemoveLeftovers(int dir_fd, const std::vector<std::string>& names) {
  bool removed = false;
  for (const std::string& name : names) {
    struct stat st;
    if (!Dos_TempMakerGone(name.c_str()) ||
        fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != geteuid())
      continue;
    // Not a counted call: tidying is not part of the operation under test.
    if (unlinkat(dir_fd, name.c_str(), 0) == 0) removed = true;
  }
  return removed;
}

// The listing of the directory open as `dir_fd` (its offset at the start),
// whose stat is `st`: the cached one while it is unchanged, else read.
std::shared_ptr<const DirList> ListOpened(const std::string& host_dir, int dir_fd,
                                          const struct stat& st, int* dos_error) {
  auto it = Cache().find(host_dir);
  if (it != Cache().end()) {
    const DirList& l = *it->second;
    // The change time is compared too, because a program can set the modification time back but
    // not the change time.
    if (l.dev == st.st_dev && l.ino == st.st_ino && SameTime(l.mtime, st.st_mtim) &&
        SameTime(l.ctime, st.st_ctim)) {
      return it->second;
    }
    Cache().erase(it);
  }
  auto list = std::make_shared<DirList>();
  // Identity and times come from the stat made before the read. If the directory changes during
  // the read, the stored times are already old and the next look-up reads it again.
  list->dev = st.st_dev;
  list->ino = st.st_ino;
  list->mtime = st.st_mtim;
  list->ctime = st.st_ctim;
  const std::vector<std::string>* carved = CarvedNames(host_dir);
  // Read straight from the descriptor: a second one for readdir would cost
  // four more calls.
  alignas(8) char buf[32768];
  // Each call returns a run of whole records and 0 ends the directory. The names point into buf,
  // so AddEntry must copy what it keeps before the next call overwrites them.
  for (;;) {
    long n = syscall(SYS_getdents64, dir_fd, buf, sizeof buf);
    if (n < 0) {
      *dos_error = FromErrno(errno);
      return nullptr;
    }
    if (n == 0) break;
    for (long pos = 0; pos < n;) {
      auto* d = reinterpret_cast<LinuxDirent64*>(buf + pos);
      const char* name = buf + pos + kDirentNameOffset;
      // Records vary in length; d_reclen covers the name and its padding and leads to the next
      // one.
      pos += d->d_reclen;
      AddEntry(dir_fd, name, d->d_type, carved, list.get());
    }
  }
  // Done after the reading loop, so entries are not deleted while the directory is still being
  // read.
  bool removed = RemoveLeftovers(dir_fd, list->temporaries);
  BuildNames(&list->entries);
  for (size_t i = 0; i < list->entries.size(); ++i) {
    // An entry without a DOS name can still be found by its host name, but no DOS path reaches it.
    // Should two entries share a DOS name, emplace keeps the first in directory order.
    if (!list->entries[i].dos.empty()) list->by_dos.emplace(list->entries[i].dos, int(i));
    list->by_host.emplace(list->entries[i].host, int(i));
  }
  if (Cache().size() >= kCacheLimit) Cache().clear();
  // A directory the clean-up changed is read again next time, so a change
  // made by another program meanwhile is not missed.
  if (!removed) Cache()[host_dir] = list;
  return list;
}

}  // namespace

std::shared_ptr<const DirList> ListDir(int drive, const std::vector<std::string>& comps,
                                       size_t count, int* dos_error, Fd* dir_out,
                                       struct stat* st_out) {
  std::string host_dir = HostOf(
      drive,
      std::vector<std::string>(comps.begin(), comps.begin() + static_cast<std::ptrdiff_t>(count)));
  // Opened even when the listing is cached, so the cache is checked against the directory the path
  // leads to now. O_RDONLY is needed because getdents64 does not work on an O_PATH descriptor.
  Fd fd = OpenBeneath(drive, comps, count, O_RDONLY | O_DIRECTORY);
  struct stat st;
  if (!fd.ok() || fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    // Saved at once, as the calls that follow may change errno.
    int err = errno;
    Cache().erase(host_dir);
    *dos_error = !fd.ok() && err != ENOENT && err != ENOTDIR && err != ELOOP && err != EXDEV
                     ? FromErrno(err)
                     : kDosPathNotFound;
    return nullptr;
  }
  if (st_out) *st_out = st;
  auto list = ListOpened(host_dir, fd.get(), st, dos_error);
  // After a fresh read the descriptor stands at the end of the directory, after a cache hit at its
  // start. ListHeldDir rewinds for that reason.
  if (list && dir_out) *dir_out = std::move(fd);
  return list;
}

std::shared_ptr<const DirList> ListHeldDir(int drive, const std::vector<std::string>& comps,
                                           int dir_fd, int* dos_error) {
  std::string host_dir = HostOf(drive, comps);
  struct stat st;
  if (fstat(dir_fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
    *dos_error = FromErrno(errno);
    return nullptr;
  }
  // The same test as in ListOpened, made first so that a cache hit costs no lseek.
  auto it = Cache().find(host_dir);
  if (it != Cache().end() && it->second->dev == st.st_dev && it->second->ino == st.st_ino &&
      SameTime(it->second->mtime, st.st_mtim) && SameTime(it->second->ctime, st.st_ctim))
    return it->second;
  // Read from its start: the descriptor may have been read before.
  if (lseek(dir_fd, 0, SEEK_SET) != 0) {
    *dos_error = FromErrno(errno);
    return nullptr;
  }
  return ListOpened(host_dir, dir_fd, st, dos_error);
}

// The path must be spelled as HostOf gives it. Two changes within one tick of the file system's
// clock can leave the times equal, so dropping the entry is what makes sure of a new read.
void Invalidate(const std::string& host_dir) {
  Cache().erase(host_dir);
}
void InvalidateAll() {
  Cache().clear();
}

// When it returns -1, *rest is left as it was; otherwise it gets the components below the root.
int DriveOfHost(const std::string& host, std::vector<std::string>* rest) {
  int best = -1;
  size_t best_len = 0;
  for (int d = 0; d < kDriveCount; ++d) {
    const Drive& drv = S().drives[d];
    if (!drv.exists) continue;
    const std::string& root = drv.root;
    // The prefix must end at a separator: root "/srv/dos" holds "/srv/dos/x" but not
    // "/srv/dosbox". The root "/" already ends in one and is tested apart.
    bool inside = root == "/" ? host[0] == '/'
                              : host.compare(0, root.size(), root) == 0 &&
                                    (host.size() == root.size() || host[root.size()] == '/');
    // With roots "/" and "/srv/dos", "/srv/dos/x" goes to the second, with "x" as the rest. Of two
    // equal roots the lower letter wins.
    if (inside && (best < 0 || root.size() > best_len)) best = d, best_len = root.size();
  }
  if (best < 0) return -1;
  if (rest) {
    rest->clear();
    size_t pos = best_len;
    while (pos < host.size()) {
      while (pos < host.size() && host[pos] == '/') ++pos;
      size_t end = host.find('/', pos);
      if (end == std::string::npos) end = host.size();
      if (end > pos) rest->push_back(host.substr(pos, end - pos));
      pos = end;
    }
  }
  return best;
}

namespace {

// True when the current directory of a drive is still the directory it was
// when it was chosen: it cannot have been swapped for a link or another one.
// Whether the directory of the first `level` components of the current
// directory's path is still the one it was.
bool LevelHolds(int drive, size_t level, std::pair<dev_t, ino_t> id) {
  const Drive& drv = S().drives[drive];
  Fd fd = OpenBeneath(drive, drv.cwd_host, level, O_PATH | O_DIRECTORY);
  struct stat st;
  return fd.ok() && fstat(fd.get(), &st) == 0 && st.st_dev == id.first && st.st_ino == id.second;
}

// The identity of the current directory (level: its component count) or of
// a directory above it; false when not known.
bool LevelId(const Drive& drv, size_t level, std::pair<dev_t, ino_t>* id) {
  // Level counts components: with A\B\C current, level 3 is the current directory and level 2,
  // cwd_above[2], is A\B.
  if (level == drv.cwd_dos.size()) {
    *id = {drv.cwd_dev, drv.cwd_ino};
    return true;
  }
  if (level >= drv.cwd_above.size()) return false;
  *id = drv.cwd_above[level];
  return true;
}

}  // namespace

// Works in two stages: the text becomes a list of upper-case DOS components, then these are
// matched to host names directory by directory. A missing leaf is no error: the call returns 0
// with kind kNone and the name it would be created under. On failure *out is untouched.
int Resolve(const char* path, Resolved* out, int flags) {
  if (!path || !*path) return Fail(kDosPathNotFound);
  if (std::strlen(path) >= kMaxPath) return Fail(kDosPathNotFound);
  EnsureInit();
  State& s = S();
  int drive = s.current;
  const char* p = path;
  if (p[0] && p[1] == ':') {
    int letter = std::toupper(static_cast<unsigned char>(p[0]));
    if (letter < 'A' || letter > 'Z' || !s.drives[letter - 'A'].exists)
      return Fail(kDosInvalidDrive);
    drive = letter - 'A';
    p += 2;
  }
  if (drive < 0 || drive >= kDriveCount || !s.drives[drive].exists) return Fail(kDosInvalidDrive);
  const Drive& drv = s.drives[drive];
  std::vector<std::string> dos;
  // "C:NAME" and plain "NAME" start from that drive's current directory, "C:\NAME" from its root.
  if (!IsSep(*p)) dos = drv.cwd_dos;
  if (IsSep(p[0]) && IsSep(p[1])) return Fail(kDosPathNotFound);  // "C:\\A" is no path
  // Split and normalise textually, the way DOS canonicalises a path.
  std::vector<std::string> tokens;
  bool trailing_sep = false;
  {
    const char* q = p;
    while (IsSep(*q)) ++q;
    std::string token;
    for (; *q; ++q) {
      // A doubled separator leaves an empty token, which is refused below. A single one at the end
      // adds no token and sets trailing_sep.
      if (IsSep(*q)) {
        tokens.push_back(token);
        token.clear();
      } else {
        token += *q;
      }
    }
    if (!token.empty())
      tokens.push_back(token);
    else
      trailing_sep = !tokens.empty();
  }
  // Names followed by a separator must be directories, even where "." or
  // ".." take them out of the path again: DOS does not walk through a file.
  std::vector<std::vector<std::string>> must_be_dirs;
  bool pattern = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::string t = Dos_UpperName(tokens[i]);
    bool last = i + 1 == tokens.size();
    if (t.empty()) return Fail(kDosPathNotFound);
    if (t == "." || t == "..") {
      // For "A\..\B" this records A, although the final path is just B.
      if (!dos.empty()) must_be_dirs.push_back(dos);
      if (t == ".") continue;
      if (dos.empty()) return Fail(kDosPathNotFound);
      dos.pop_back();
      continue;
    }
    if (last && (flags & kAllowPattern) && Dos_HasWildcard(t.c_str())) {
      pattern = true;
    } else {
      // "NAME." means "NAME". With another dot before it, as in "A.B.", the name is left as it is
      // for the validity test.
      if (t.size() > 1 && t.back() == '.' && t.find('.') == t.size() - 1) t.pop_back();
      // A bad last name is a file that is not found; a bad name earlier on is a path that is not
      // found.
      if (Dos_HasWildcard(t.c_str()) || !Dos_ValidName(t.c_str()))
        return Fail(last ? kDosFileNotFound : kDosPathNotFound);
      if (!last && Dos_IsDeviceName(t.c_str())) return Fail(kDosPathNotFound);
    }
    dos.push_back(t);
  }
  if (trailing_sep && !dos.empty()) must_be_dirs.push_back(dos);
  std::string full = DosOf(drive, dos);
  // Checked again because a short relative path can grow past the limit when the current directory
  // is put before it.
  if (full.size() >= kMaxPath) return Fail(kDosPathNotFound);
  // Returns before directories are checked, so nothing here proves that the path exists; the other
  // fields keep what the caller had in them.
  if (flags & kTextOnly) {
    out->drive = drive;
    out->full_dos = full;
    out->dos = std::move(dos);
    return 0;
  }
  for (const std::vector<std::string>& dir : must_be_dirs) {
    if (dir.size() < dos.size() && std::equal(dir.begin(), dir.end(), dos.begin()))
      continue;                            // the walk below sees it
    // A pattern with a separator after it, "*.*\", does reach the nested call, which takes no
    // patterns and so fails.
    if (dir == dos && !pattern) continue;  // checked once the leaf is known
    Resolved r;
    // DosOf yields an absolute path without dots or a trailing separator, so the nested call
    // records no such directories and goes no deeper.
    if (Resolve(DosOf(drive, dir).c_str(), &r) || r.kind != kDir) return Fail(kDosPathNotFound);
  }

  // Map onto host names. A path through the current directory, or through a
  // directory above it, keeps the host names it was entered by, once that
  // directory's identity is seen to hold: it starts at the deepest one it
  // shares with the current directory's path (at least its leaf is looked
  // up in a listing).
  std::vector<std::string> host;
  size_t k = 0;
  bool check_cwd = false;
  std::pair<dev_t, ino_t> expect;
  std::shared_ptr<Fd> parent_fd;
  std::shared_ptr<const DirList> parent_list;
  std::vector<std::pair<dev_t, ino_t>> above;
  if (!drv.cwd_dos.empty() && !dos.empty()) {
    size_t shared = 0;
    while (shared < drv.cwd_dos.size() && shared < dos.size() && drv.cwd_dos[shared] == dos[shared])
      ++shared;
    // At least the leaf is left to look up. With A\B\C current, "\A\B\X" starts at level 2 and
    // lists A\B; "\A\B" shares two components as well but starts at level 1, to find B in A.
    size_t start = std::min(shared, dos.size() - 1);
    if (start > 0 && LevelId(drv, start, &expect)) {
      k = start;
      host.assign(drv.cwd_host.begin(), drv.cwd_host.begin() + static_cast<std::ptrdiff_t>(k));
      // The listing of that directory below opens it anyway: its identity
      // is checked on that descriptor.
      bool lists = !(k + 1 == dos.size() && (pattern || Dos_IsDeviceName(dos[k].c_str())));
      check_cwd = lists;
      if (drv.cwd_above.size() >= k)
        above.assign(drv.cwd_above.begin(), drv.cwd_above.begin() + static_cast<std::ptrdiff_t>(k));
      // A pattern or device leaf right below the start needs no listing, so no later step would
      // check the directory's identity.
      if (!lists && !LevelHolds(drive, k, expect)) {
        if (k == drv.cwd_dos.size()) return Fail(kDosPathNotFound);
        // Not the directory entered any more: from the root, as without it.
        k = 0;
        host.clear();
        above.clear();
      }
    }
  }
  // Identities can be collected only without gaps: above must hold one entry for each component
  // taken over from the current directory.
  bool above_known = k == 0 || above.size() == k;
  Kind kind = kDir;
  bool blocked = false;
  for (size_t i = k; i < dos.size(); ++i) {
    bool last = i + 1 == dos.size();
    if (last && pattern) {
      host.push_back(dos[i]);
      kind = kNone;
      break;
    }
    if (last && Dos_IsDeviceName(dos[i].c_str())) {
      host.push_back(dos[i]);
      kind = kDevice;
      break;
    }
    int err = 0;
    struct stat dir_st;
    Fd dir;
    // The descriptor is kept for the leaf's directory alone; those on the way are closed once
    // listed.
    auto list = ListDir(drive, host, host.size(), &err, last ? &dir : nullptr,
                        check_cwd ? &dir_st : nullptr);
    bool held =
        list && (!check_cwd || (dir_st.st_dev == expect.first && dir_st.st_ino == expect.second));
    if (!held && check_cwd && k < drv.cwd_dos.size()) {
      // A directory above the current one that is not the one entered any
      // more: the path is looked up from the root, as it is without it.
      check_cwd = false;
      k = 0;
      host.clear();
      above.clear();
      above_known = true;
      i = static_cast<size_t>(-1);  // the loop's step starts it at the root
      continue;
    }
    // Also reached when the current directory itself was replaced: a path through it fails instead
    // of being looked up anew from the root.
    if (!held) return Fail(kDosPathNotFound);
    check_cwd = false;
    if (above_known) above.emplace_back(list->dev, list->ino);
    auto it = list->by_dos.find(dos[i]);
    if (it == list->by_dos.end()) {
      if (!last) return Fail(kDosPathNotFound);
      // Handed out for a missing leaf too, so that a file can be created in the very directory
      // that was searched.
      parent_fd = std::make_shared<Fd>(std::move(dir));
      parent_list = list;
      // A link "report.txt" is in folded as REPORT.TXT but not in by_dos: it seems missing, yet
      // the name is taken.
      blocked = list->folded.count(dos[i]) != 0;
      host.push_back(CreateName(dos[i]));
      kind = kNone;
      break;
    }
    if (last) {
      parent_fd = std::make_shared<Fd>(std::move(dir));
      parent_list = list;
    }
    const DirEntry& e = list->entries[it->second];
    if (!last && !e.is_dir) return Fail(kDosPathNotFound);
    host.push_back(e.host);
    if (last) kind = e.is_dir ? kDir : kFile;
  }
  if (dos.empty()) kind = kDir;
  // "FILE.TXT\" fails here, as does a missing name or a device with a separator after it.
  for (const std::vector<std::string>& dir : must_be_dirs)
    if (dir == dos && kind != kDir) return Fail(kDosPathNotFound);
  out->drive = drive;
  out->kind = kind;
  out->blocked = blocked;
  out->parent_fd = std::move(parent_fd);
  out->parent_list = std::move(parent_list);
  // A pattern or device leaf ends the loop before its directory is added, so the sizes differ and
  // nothing is handed out.
  if (above_known && above.size() == host.size()) out->above = std::move(above);
  out->leaf_is_pattern = pattern;
  out->full_dos = full;
  out->host_path = HostOf(drive, host);
  // A drive's root has no leaf to take off, so parent_host is then the root itself, like
  // host_path.
  std::vector<std::string> parent(host.begin(), host.end() - (host.empty() ? 0 : 1));
  out->parent_host = HostOf(drive, parent);
  out->dos = std::move(dos);
  out->host = std::move(host);
  return 0;
}

}  // namespace dos_host

int Dos_LastError() {
  return dos_host::g_last_error.load(std::memory_order_relaxed);
}
