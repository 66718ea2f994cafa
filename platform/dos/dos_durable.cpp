#include "platform/dos/dos_durable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_sys.h"

using namespace dos_host;

namespace {

// The stamp of entry `name` of `dir_fd` ("" for the descriptor itself),
// without following a link; false when there is none. *mode gets its type.
bool StampAt(int dir_fd, const char* name, Dos_FileStamp* stamp, mode_t* mode) {
  struct statx sx;
  int flags = AT_SYMLINK_NOFOLLOW | (name[0] ? 0 : AT_EMPTY_PATH);
  if (statx(dir_fd, name, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  stamp->id.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  stamp->id.ino = sx.stx_ino;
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

int Report(Dos_Change* out, Dos_Change change, int dos_error) {
  if (out) *out = change;
  return dos_error ? Fail(dos_error) : 0;
}

bool IsCwdBelow(const Resolved& r) {
  const Drive& drv = S().drives[r.drive];
  if (r.host.size() > drv.cwd_host.size()) return false;
  for (size_t i = 0; i < r.host.size(); ++i)
    if (r.host[i] != drv.cwd_host[i]) return false;
  return true;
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
  if (!StampAt(parent.get(), r.leaf().c_str(), &found, &mode) || !S_ISREG(mode))
    return Fail(kDosFileNotFound);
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
  Dos_FileStamp now;
  mode_t mode = 0;
  if (!StampAt(parent.get(), r.leaf().c_str(), &now, &mode))
    return Report(change, Dos_Change::kGone, kDosFileNotFound);
  if (!S_ISREG(mode) || (!stamp.id.host_name.empty() && stamp.id.host_name != r.leaf()) ||
      !SameFile(now.id, stamp.id))
    return Report(change, Dos_Change::kIdentity, kDosAccessDenied);
  if (now.size != stamp.size) return Report(change, Dos_Change::kSize, kDosAccessDenied);
  if (now.mtime_sec != stamp.mtime_sec || now.mtime_nsec != stamp.mtime_nsec)
    return Report(change, Dos_Change::kMtime, kDosAccessDenied);
  if (now.ctime_sec != stamp.ctime_sec || now.ctime_nsec != stamp.ctime_nsec)
    return Report(change, Dos_Change::kCtime, kDosAccessDenied);
  if (!(mode & S_IWUSR)) return Fail(kDosAccessDenied);  // read-only, as Dos_Delete
  if (SysUnlinkAt(parent.get(), r.leaf().c_str(), 0) != 0) return Fail(FromErrno(errno));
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
  if (IsCwdBelow(r)) return Fail(kDosCurrentDirectory);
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
