/*
 * Writes a new file out of sight and gives it its real name only when it is complete. A Create
 * call opens the directory and the temporary, Write or Stream fills it, Seal applies attributes
 * and time, and Commit syncs, optionally reads back, places and closes. An empty hidden_ means the
 * open file has no name and is placed by a link through /proc/self/fd; otherwise the hidden name
 * is renamed. An empty leaf_ means the target is a DOS path to be resolved again at placement.
 * Failures inside Seal and Commit abort the whole file.
 */
#include "platform/dos/dos_temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_file_time.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_host_leaf.h"
#include "platform/dos/dos_stream_io.h"
#include "platform/dos/dos_sys.h"
#include "platform/dos/dos_temp_name.h"

using namespace dos_host;

// When true, OpenTemp goes straight to a hidden name even where O_TMPFILE would work.
bool g_dos_temp_named = false;

namespace {

// A nameless file gets its name here through its /proc/self/fd entry, so without that directory
// OpenTemp must use a hidden name. Tested once per process.
bool ProcFdWorks() {
  static const bool works = access("/proc/self/fd", X_OK) == 0;
  return works;
}

std::string ProcPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

std::string HiddenName() {
  return Dos_TempName();
}

// The read-back stream: preads through the layer's read calls. A cookie
// stream asks for one stream buffer (8 KiB) at a time and forgets its
// buffer at every seek, so the device is read here in large blocks, which
// a seek within the block does not cost again.
constexpr size_t kReadBackBlock = 8u << 20;

// Lives on the stack of ReadBackCheck and borrows fd. block holds the file's bytes from block_at
// up to, not including, block_at + block_len.
struct ReadBack {
  int fd = -1;
  off_t pos = 0;
  int err = 0;
  std::unique_ptr<char[]> block;
  off_t block_at = 0;
  size_t block_len = 0;
};

ssize_t ReadBackRead(void* cookie, char* buf, size_t n) {
  auto* rb = static_cast<ReadBack*>(cookie);
  // An empty block never covers pos, so the first read always fills it. With block_at 0 and a full
  // block, a read at 8388607 takes one byte and the next, at 8388608, loads a new block. At the
  // end of the file the new block is empty and the result is 0.
  if (rb->pos < rb->block_at || rb->pos >= rb->block_at + static_cast<off_t>(rb->block_len)) {
    ssize_t got = SysPread(rb->fd, rb->block.get(), kReadBackBlock, rb->pos);
    if (got < 0) {
      // Kept aside because the check sees no more than a stream error; ReadBackCheck reports this
      // cause.
      rb->err = errno;
      return -1;
    }
    rb->block_at = rb->pos;
    rb->block_len = static_cast<size_t>(got);
  }
  size_t at = static_cast<size_t>(rb->pos - rb->block_at);
  size_t take = std::min(n, rb->block_len - at);
  std::memcpy(buf, rb->block.get() + at, take);
  rb->pos += static_cast<off_t>(take);
  return static_cast<ssize_t>(take);
}

// Moves the position without reading; the next read decides whether the block still covers it.
int ReadBackSeek(void* cookie, off64_t* offset, int whence) {
  auto* rb = static_cast<ReadBack*>(cookie);
  off_t base = 0;
  if (whence == SEEK_CUR) base = rb->pos;
  if (whence == SEEK_END) {
    struct stat st;
    if (fstat(rb->fd, &st) != 0) return -1;
    base = st.st_size;
  }
  if (base + *offset < 0) {
    errno = EINVAL;
    return -1;
  }
  // The stream library expects the resulting position back in *offset.
  rb->pos = base + *offset;
  *offset = rb->pos;
  return 0;
}

// The descriptor belongs to the Dos_TempFile, which still needs it for placing.
int ReadBackClose(void*) {
  return 0;
}

// Runs `check` over the file as the device holds it: 0, 23 when the check
// fails, or the error of a failed read.
int ReadBackCheck(int fd, const Dos_TempFile::Check& check) {
  // Asks the kernel to drop its cached pages, so the reads come from the device. Unwritten pages
  // would stay, which is why Commit syncs first.
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  ReadBack rb;
  rb.fd = fd;
  // Running out of memory becomes a DOS error here and not an exception.
  rb.block.reset(new (std::nothrow) char[kReadBackBlock]);
  if (!rb.block) return kDosNoMemory;
  cookie_io_functions_t io = {ReadBackRead, nullptr, ReadBackSeek, ReadBackClose};
  FILE* f = fopencookie(&rb, "rb", io);
  if (!f) return kDosNoMemory;
  bool ok = check(f);
  std::fclose(f);
  // A read error outranks the verdict of the check, which may have judged incomplete data.
  if (rb.err) return FromErrno(rb.err);
  return ok ? 0 : kDosDataError;
}

// A new temporary in the directory `dir`: with no name where O_TMPFILE
// works, else under a fresh hidden name (in *hidden). 0 or a DOS error.
int OpenTemp(int dir, int* fd_out, std::string* hidden) {
  int fd = -1;
  if (!g_dos_temp_named && ProcFdWorks()) {
    // O_EXCL is left out on purpose: with O_TMPFILE it would forbid linking the file to a name
    // later.
    fd = SysOpenAt(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    // Only a file system without O_TMPFILE falls back to a hidden name.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
      return FromErrno(errno);
  }
  hidden->clear();
  // Skipped when the nameless open worked. Only a name already taken leads to another try.
  for (int tries = 0; fd < 0 && tries < 16; ++tries) {
    *hidden = HiddenName();
    fd = SysOpenAt(dir, hidden->c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return FromErrno(errno);
  }
  if (fd < 0) return kDosAccessDenied;
  *fd_out = fd;
  return 0;
}

}  // namespace

// A file that was not committed disappears with its object.
Dos_TempFile::~Dos_TempFile() {
  Abort();
}

// Callers pass a finished error number, so the system calls of Abort cannot change the errno it
// came from.
int Dos_TempFile::Fail(int dos_error) {
  Abort();
  return dos_host::Fail(dos_error);
}

// Drops any unfinished file first, so one object can serve several files in turn. The members are
// set only after everything has succeeded.
int Dos_TempFile::Create(const char* target) {
  Abort();
  Resolved r;
  if (int err = Resolve(target, &r)) return err;
  if (r.kind == kDir || r.kind == kDevice || r.dos.empty() || r.leaf_is_pattern ||
      (r.kind == kNone && r.blocked))
    return dos_host::Fail(kDosAccessDenied);
  // One part less than the whole path: the directory that is to hold the target.
  dos_host::Fd dir = OpenBeneath(r.drive, r.host, r.host.size() - 1, O_RDONLY | O_DIRECTORY);
  if (!dir.ok()) return dos_host::Fail(errno == ENOENT ? kDosPathNotFound : FromErrno(errno));
  int fd = -1;
  std::string hidden;
  if (int err = OpenTemp(dir.get(), &fd, &hidden)) return dos_host::Fail(err);
  target_ = r.full_dos;
  parent_host_ = r.parent_host;
  dir_ = dir.release();
  fd_ = fd;
  // A nameless file does not change the directory, so only a hidden name calls for Invalidate.
  if (!hidden.empty()) {
    hidden_ = hidden;
    Invalidate(parent_host_);
  }
  return 0;
}

// Here the leaf is a host name used as it stands. Setting leaf_ sends Place to PlaceLeaf, with no
// second lookup by DOS name.
int Dos_TempFile::Create(const char* dos_dir, const char* leaf) {
  Abort();
  if (!Dos_HostLeafValid(leaf)) return dos_host::Fail(kDosAccessDenied);
  Resolved r;
  if (int err = Resolve(dos_dir, &r)) return err;
  if (r.kind != kDir) return dos_host::Fail(kDosPathNotFound);
  if (!Dos_DirTakesLeaf(r.full_dos.size())) return dos_host::Fail(kDosPathNotFound);
  dos_host::Fd dir = OpenBeneath(r.drive, r.host, r.host.size(), O_RDONLY | O_DIRECTORY);
  if (!dir.ok()) return dos_host::Fail(errno == ENOENT ? kDosPathNotFound : FromErrno(errno));
  int fd = -1;
  std::string hidden;
  if (int err = OpenTemp(dir.get(), &fd, &hidden)) return dos_host::Fail(err);
  target_ = r.full_dos;
  leaf_ = leaf;
  parent_host_ = r.host_path;
  dir_ = dir.release();
  fd_ = fd;
  if (!hidden.empty()) {
    hidden_ = hidden;
    Invalidate(parent_host_);
  }
  return 0;
}

// Borrows dir_fd, which the caller must keep open until this file is closed; own_dir_ stops Close
// from closing it.
int Dos_TempFile::CreateIn(int dir_fd, const std::string& dir_host, const char* leaf) {
  Abort();
  if (!Dos_HostLeafValid(leaf)) return dos_host::Fail(kDosAccessDenied);
  int fd = -1;
  std::string hidden;
  if (int err = OpenTemp(dir_fd, &fd, &hidden)) return dos_host::Fail(err);
  leaf_ = leaf;
  parent_host_ = dir_host;
  dir_ = dir_fd;
  own_dir_ = false;
  fd_ = fd;
  if (!hidden.empty()) {
    hidden_ = hidden;
    Invalidate(parent_host_);
  }
  return 0;
}

// Works on a duplicate, so closing the stream leaves fd_ open for syncing and placing. Both share
// one file position, so buffered stream output and Write do not mix without a flush. The object
// closes the stream itself.
FILE* Dos_TempFile::Stream() {
  if (!stream_ && fd_ >= 0) {
    int dup_fd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    stream_ = dup_fd < 0 ? nullptr : fdopen(dup_fd, "r+b");
    if (!stream_ && dup_fd >= 0) close(dup_fd);
  }
  return stream_;
}

int Dos_TempFile::Write(const void* data, size_t n) {
  if (fd_ < 0) return dos_host::Fail(kDosInvalidHandle);
  if (SysWriteAll(fd_, data, n) != 0) {
    int err = FromErrno(errno);
    // The first error is kept, so Seal fails even if the caller ignored this result.
    if (!error_) error_ = err;
    return dos_host::Fail(err);
  }
  return 0;
}

// Only noted here; Seal applies it after the last write, which would otherwise change the time
// again.
void Dos_TempFile::SetTime(uint16_t date, uint16_t time) {
  time_set_ = true;
  date_ = date;
  time_ = time;
}

void Dos_TempFile::SetAttr(uint8_t attrib) {
  attr_set_ = true;
  attrib_ = attrib;
}

// The order matters: closing the stream writes out its buffer, and the time is set last so that
// those writes do not replace it.
int Dos_TempFile::Seal() {
  if (fd_ < 0) return dos_host::Fail(kDosInvalidHandle);
  if (error_) return Fail(error_);
  if (stream_) {
    int err = Dos_FClose(stream_);
    // Cleared before Fail, whose Close would otherwise close the stream a second time.
    stream_ = nullptr;
    if (err) return Fail(err);
  }
  if (attr_set_) {
    std::string value = Dos_FormatAttrXattr(attrib_ & kDosXattrBits);
    // A file system without extended attributes is accepted. The read-only bit also goes into the
    // mode, 0644 becoming 0444; fd_ was opened earlier and is not affected.
    if (fsetxattr(fd_, kDosAttrXattr, value.data(), value.size(), 0) != 0 && errno != ENOTSUP &&
        errno != EOPNOTSUPP && errno != ENOSYS)
      return Fail(FromErrno(errno));
    struct stat st;
    if ((attrib_ & kDosAttrReadOnly) &&
        (fstat(fd_, &st) != 0 || fchmod(fd_, st.st_mode & 07777 & ~(S_IWUSR | S_IWGRP | S_IWOTH))))
      return Fail(FromErrno(errno));
  }
  if (time_set_) {
    if (int err = Dos_SetFileTimeFd(fd_, date_, time_)) return Fail(err);
  }
  // Commit seals again, and a second pass must find nothing left to do.
  time_set_ = attr_set_ = false;
  return 0;
}

// Syncs the contents, then links or renames to leaf_ without replacing an existing file. It does
// not call Seal, sync the directory or call Invalidate, and its error is returned without being
// recorded. The object is closed in every case.
int Dos_TempFile::PlaceDurable() {
  int err = 0;
  if (fd_ < 0 || leaf_.empty()) {
    err = kDosInvalidHandle;
  } else if (SysFsync(fd_) != 0) {
    err = FromErrno(errno);
  } else if ((hidden_.empty()
                  ? SysLinkAt(AT_FDCWD, ProcPath(fd_).c_str(), dir_, leaf_.c_str(),
                              AT_SYMLINK_FOLLOW)
                  : SysRename(dir_, hidden_.c_str(), dir_, leaf_.c_str(), RENAME_NOREPLACE)) != 0) {
    err = errno == EEXIST ? kDosFileExists : FromErrno(errno);
  } else {
    hidden_.clear();
  }
  if (err && !hidden_.empty()) SysUnlinkAt(dir_, hidden_.c_str(), 0);
  Close();
  return err;
}

// The contents are on the device before the name appears, so a crash cannot leave the name on a
// half-written file.
int Dos_TempFile::Commit(const Dos_FileId* replace, const Check& check) {
  if (int err = Seal()) return err;
  if (SysFsync(fd_) != 0) return Fail(FromErrno(errno));
  if (check) {
    if (int err = ReadBackCheck(fd_, check)) return Fail(err);
  }
  if (int err = Place(replace)) return Fail(err);
  Close();
  return 0;
}

int Dos_TempFile::Place(const Dos_FileId* replace) {
  if (!leaf_.empty()) return PlaceLeaf(replace);
  // The target is looked up again: its DOS name may stand for another host
  // name by now.
  Resolved r;
  if (int err = Resolve(target_.c_str(), &r)) return err;
  // dir_ is still the directory opened by Create; if the path now leads to another one, placing
  // there would miss the target.
  if (r.parent_host != parent_host_) return kDosPathNotFound;
  // Without replace the target has to be absent. With it, the target must still be the same file
  // under the same host name.
  if (!replace) {
    if (r.kind == kFile) return kDosFileExists;
    if (r.kind != kNone || r.blocked) return kDosAccessDenied;
    return PlaceNew(r.leaf());
  }
  Dos_FileId now;
  if (r.kind != kFile || r.leaf() != replace->host_name ||
      !IdentityAt(dir_, r.leaf().c_str(), &now) || !SameFile(now, *replace))
    return kDosFileNotFound;
  return PlaceOver(r.leaf(), *replace);
}

// The file to replace may have another name than leaf_. It must still be the regular file the
// caller identified, or nothing is changed.
int Dos_TempFile::PlaceLeaf(const Dos_FileId* replace) {
  if (!replace) return PlaceNew(leaf_);
  Dos_FileId now;
  struct stat st;
  if (!IdentityAt(dir_, replace->host_name.c_str(), &now) || !SameFile(now, *replace) ||
      fstatat(dir_, replace->host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode))
    return kDosFileNotFound;
  if (replace->host_name == leaf_) return PlaceOver(leaf_, *replace);
  // Two names: the new file is in place before the old one goes, so a
  // failure in between leaves both, never neither.
  if (int err = PlaceNew(leaf_)) return err;
  // Checked again, as the old name may belong to another file by now. A failed removal is not
  // reported, since the new file is already in place.
  if (IdentityAt(dir_, replace->host_name.c_str(), &now) && SameFile(now, *replace))
    SysUnlinkAt(dir_, replace->host_name.c_str(), 0);
  Invalidate(parent_host_);
  return 0;
}

// An exchange needs two names, so a nameless file gets a hidden one first.
int Dos_TempFile::LinkHidden() {
  std::string name = HiddenName();
  if (SysLinkAt(AT_FDCWD, ProcPath(fd_).c_str(), dir_, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
    return FromErrno(errno);
  hidden_ = name;
  return 0;
}

// Neither way overwrites: a taken name gives kDosFileExists and leaves the temporary for Abort.
int Dos_TempFile::PlaceNew(const std::string& leaf) {
  int rc = hidden_.empty()
               ? SysLinkAt(AT_FDCWD, ProcPath(fd_).c_str(), dir_, leaf.c_str(), AT_SYMLINK_FOLLOW)
               : SysRename(dir_, hidden_.c_str(), dir_, leaf.c_str(), RENAME_NOREPLACE);
  if (rc != 0) return errno == EEXIST ? kDosFileExists : FromErrno(errno);
  // The hidden name is gone with the rename, so a later Abort must not try to remove it.
  hidden_.clear();
  Invalidate(parent_host_);
  if (SysFsync(dir_) != 0) {
    int err = FromErrno(errno);
    // Not durable: the new name goes again, if it still is this file.
    Dos_FileId mine, there;
    if (IdentityAt(fd_, "", &mine) && IdentityAt(dir_, leaf.c_str(), &there) &&
        SameFile(mine, there))
      SysUnlinkAt(dir_, leaf.c_str(), 0);
    return err;
  }
  return 0;
}

int Dos_TempFile::PlaceOver(const std::string& leaf, const Dos_FileId& replace) {
  if (hidden_.empty()) {
    if (int err = LinkHidden()) return err;
  }
  Invalidate(parent_host_);
  // Swapped in one step; what comes out must be the file the caller named,
  // or it goes back.
  if (SysRename(dir_, hidden_.c_str(), dir_, leaf.c_str(), RENAME_EXCHANGE) != 0) {
    // Other errors leave hidden_ on the new file, which the Abort in Commit's Fail then removes.
    if (errno != EINVAL) return FromErrno(errno);
    // No exchange on this file system: checked just before, then replaced.
    Dos_FileId now;
    if (!IdentityAt(dir_, leaf.c_str(), &now) || !SameFile(now, replace)) return kDosFileNotFound;
    if (renameat(dir_, hidden_.c_str(), dir_, leaf.c_str()) != 0) return FromErrno(errno);
    // The old file is already replaced at this point, so a failed sync is reported but not undone.
    hidden_.clear();
    return SysFsync(dir_) != 0 ? FromErrno(errno) : 0;
  }
  struct stat st;
  Dos_FileId out;
  // After the exchange the hidden name stands for the file that was replaced, and that is the one
  // compared.
  if (!IdentityAt(dir_, hidden_.c_str(), &out) || !SameFile(out, replace) ||
      fstatat(dir_, hidden_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
    // Swapping back also makes hidden_ mean the new file again; without it, the Abort that follows
    // would delete the other file.
    SysRename(dir_, hidden_.c_str(), dir_, leaf.c_str(), RENAME_EXCHANGE);
    return kDosFileNotFound;
  }
  if (SysFsync(dir_) != 0) {
    int err = FromErrno(errno);
    SysRename(dir_, hidden_.c_str(), dir_, leaf.c_str(), RENAME_EXCHANGE);
    return err;
  }
  // The old file now has the hidden name; its removal is not waited for.
  if (SysUnlinkAt(dir_, hidden_.c_str(), 0) == 0) hidden_.clear();
  return 0;
}

// Forgets the hidden name without removing it, so a file to be discarded goes through Drop or
// Abort. own_dir_ returns to true for the next Create.
void Dos_TempFile::Close() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (dir_ >= 0 && own_dir_) close(dir_);
  dir_ = -1;
  own_dir_ = true;
  hidden_.clear();
  leaf_.clear();
  error_ = 0;
  time_set_ = attr_set_ = false;
}

// Like Abort, but without calling Invalidate for the directory.
void Dos_TempFile::Drop() {
  if (fd_ >= 0 && !hidden_.empty()) SysUnlinkAt(dir_, hidden_.c_str(), 0);
  Close();
}

// Does nothing when no file is open, so it can be called at any time. The name is removed before
// Close, which gives up dir_.
void Dos_TempFile::Abort() {
  if (fd_ < 0) return;
  if (!hidden_.empty()) {
    SysUnlinkAt(dir_, hidden_.c_str(), 0);
    Invalidate(parent_host_);
  }
  Close();
}
