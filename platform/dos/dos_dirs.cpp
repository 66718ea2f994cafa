/*
 * Changes the host file system through DOS paths and answers questions about drives, returning 0
 * or a DOS error number. The path operations start with Resolve, which splits a path into drive,
 * host components and kind. Those that alter the disk then open the parent directory and make the
 * system call relative to that descriptor with the leaf name. Invalidate follows only a successful
 * change. The public delete and rename overloads share one helper each, the id being optional.
 */
#include "platform/dos/dos_dirs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_sys.h"

using namespace dos_host;

namespace {

// True when a equals b or is a directory above it: {"A"} is a prefix of {"A","B"} and of {"A"},
// but not of {"AB"}. An empty a, a drive's root, matches everything.
bool IsPrefix(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() > b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// A null id deletes whatever regular file the path names; otherwise the entry must also pass
// CheckId, and a mismatch is reported as file not found.
int Delete(const char* dos_path, const Dos_FileId* id) {
  Resolved r;
  if (int err = Resolve(dos_path, &r)) return err;
  if (r.kind == kNone) return Fail(kDosFileNotFound);
  if (r.kind != kFile) return Fail(kDosAccessDenied);
  int err = 0;
  Fd parent = OpenParent(r, &err);
  if (!parent.ok()) return Fail(err);
  if (id && CheckId(r, parent.get(), *id)) return Fail(kDosFileNotFound);
  struct stat st;
  if (fstatat(parent.get(), r.leaf().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return Fail(FromErrno(errno));
  // Asked again on the opened parent, since the entry may have changed after Resolve. The
  // read-only test is needed because unlink heeds the directory's permissions, not the file's own
  // write bit.
  if (!S_ISREG(st.st_mode) || IsReadOnly(st)) return Fail(kDosAccessDenied);
  if (SysUnlinkAt(parent.get(), r.leaf().c_str(), 0) != 0) return Fail(FromErrno(errno));
  Invalidate(r.parent_host);
  return 0;
}

int Rename(const char* old_path, const Dos_FileId* id, const char* new_path) {
  Resolved from, to;
  if (int err = Resolve(old_path, &from)) return err;
  if (int err = Resolve(new_path, &to)) return err;
  if (from.drive != to.drive) return Fail(kDosNotSameDevice);
  if (from.kind == kNone) return Fail(kDosFileNotFound);
  if (from.kind == kDevice || to.kind == kDevice || from.dos.empty()) return Fail(kDosAccessDenied);
  // An existing target is refused, never overwritten.
  if (to.kind != kNone || to.blocked) return Fail(kDosAccessDenied);
  int err = 0;
  Fd from_dir = OpenParent(from, &err);
  if (!from_dir.ok()) return Fail(err);
  Fd to_dir = OpenParent(to, &err);
  if (!to_dir.ok()) return Fail(err);
  if (id && CheckId(from, from_dir.get(), *id)) return Fail(kDosFileNotFound);
  struct stat st;
  if (fstatat(from_dir.get(), from.leaf().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return Fail(FromErrno(errno));
  if (IsReadOnly(st)) return Fail(kDosAccessDenied);
  if (S_ISDIR(st.st_mode)) {
    // Directories are renamed in place, never moved.
    if (from.parent_host != to.parent_host) return Fail(kDosAccessDenied);
    // Renaming the current directory or one above it would leave cwd_host with a stale name: with
    // {"A","B"} current, neither A nor A\B can be renamed.
    for (int d = 0; d < kDriveCount; ++d)
      if (d == from.drive && IsPrefix(from.host, S().drives[d].cwd_host))
        return Fail(kDosAccessDenied);
  } else if (!S_ISREG(st.st_mode)) {
    return Fail(kDosFileNotFound);
  }
  // RENAME_NOREPLACE makes the kernel refuse a target created since Resolve looked, with the same
  // error as the earlier check.
  if (SysRename(from_dir.get(), from.leaf().c_str(), to_dir.get(), to.leaf().c_str(),
                RENAME_NOREPLACE) != 0)
    return Fail(errno == EEXIST ? kDosAccessDenied : FromErrno(errno));
  Invalidate(from.parent_host);
  Invalidate(to.parent_host);
  return 0;
}

}  // namespace

int Dos_ChDir(const char* dos_path) {
  Resolved r;
  if (int err = Resolve(dos_path, &r)) return err;
  if (r.kind != kDir) return Fail(kDosPathNotFound);
  // The leaf is asked in the directory its look-up just opened.
  Fd parent = r.parent_fd ? std::move(*r.parent_fd) : Fd();
  return SetCwd(r.drive, r.host, r.dos, &r.above, parent.get());
}

int Dos_GetCwd(int drive, std::string* dos_path) {
  EnsureInit();
  // Here 0 is A: and any negative number means the current drive.
  if (drive < 0) drive = S().current;
  if (drive < 0 || drive >= kDriveCount || !S().drives[drive].exists) return Fail(kDosInvalidDrive);
  if (dos_path) *dos_path = DosOf(drive, S().drives[drive].cwd_dos);
  return 0;
}

int Dos_FullPath(const char* dos_path, std::string* full) {
  Resolved r;
  if (int err = Resolve(dos_path, &r, kAllowPattern | kTextOnly)) return err;
  if (full) *full = r.full_dos;
  return 0;
}

int Dos_MkDir(const char* dos_path) {
  Resolved r;
  if (int err = Resolve(dos_path, &r)) return err;
  if (r.kind != kNone || r.dos.empty() || r.blocked) return Fail(kDosAccessDenied);
  int err = 0;
  Fd parent = OpenParent(r, &err);
  if (!parent.ok()) return Fail(err);
  // The process's umask still trims 0777.
  if (SysMkdirAt(parent.get(), r.leaf().c_str(), 0777) != 0) return Fail(FromErrno(errno));
  Invalidate(r.parent_host);
  return 0;
}

int Dos_RmDir(const char* dos_path) {
  Resolved r;
  if (int err = Resolve(dos_path, &r)) return err;
  if (r.kind != kDir) return Fail(kDosPathNotFound);
  if (r.dos.empty()) return Fail(kDosAccessDenied);
  for (int d = 0; d < kDriveCount; ++d) {
    const Drive& drv = S().drives[d];
    if (d == r.drive && drv.exists && IsPrefix(r.host, drv.cwd_host))
      return Fail(kDosCurrentDirectory);
  }
  int err = 0;
  Fd parent = OpenParent(r, &err);
  if (!parent.ok()) return Fail(err);
  struct stat st;
  if (fstatat(parent.get(), r.leaf().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISDIR(st.st_mode))
    return Fail(kDosPathNotFound);
  // AT_REMOVEDIR succeeds only on an empty directory, so a filled one ends as access denied.
  if (SysUnlinkAt(parent.get(), r.leaf().c_str(), AT_REMOVEDIR) != 0) {
    return Fail(errno == ENOENT ? kDosPathNotFound : kDosAccessDenied);
  }
  Invalidate(r.parent_host);
  Invalidate(r.host_path);
  return 0;
}

int Dos_Delete(const char* dos_path) {
  return Delete(dos_path, nullptr);
}

int Dos_Delete(const char* dos_path, const Dos_FileId& id) {
  return Delete(dos_path, &id);
}

int Dos_Rename(const char* old_path, const char* new_path) {
  return Rename(old_path, nullptr, new_path);
}

int Dos_Rename(const char* old_path, const Dos_FileId& id, const char* new_path) {
  return Rename(old_path, &id, new_path);
}

int Dos_GetDiskFree(int drive, Dos_DiskFree* info) {
  EnsureInit();
  // Numbered differently from Dos_GetCwd: 0 is the current drive and 1 becomes index 0, A:.
  int d = drive == 0 ? S().current : drive - 1;
  if (d < 0 || d >= kDriveCount || !S().drives[d].exists) return Fail(kDosInvalidDrive);
  struct statvfs vfs;
  if (fstatvfs(S().drives[d].root_fd.get(), &vfs) != 0) return Fail(kDosInvalidDrive);
  constexpr unsigned kSector = 512, kPerCluster = 64;
  constexpr unsigned long long kCluster = 1ULL * kSector * kPerCluster;
  // Converts file-system blocks to 32768-byte clusters, multiplying first so that small blocks do
  // not round to zero. 100000 blocks of 4096 bytes give 12500; 1000000 give 125000, capped to
  // 65535, so just under 2 GiB is the most reported.
  auto clusters = [&](unsigned long long blocks) {
    unsigned long long n = blocks * vfs.f_frsize / kCluster;
    return static_cast<unsigned>(n > 0xFFFF ? 0xFFFF : n);
  };
  if (info) {
    info->sectors_per_cluster = kPerCluster;
    info->bytes_per_sector = kSector;
    // f_bavail leaves out blocks reserved for privileged users.
    info->avail_clusters = clusters(vfs.f_bavail);
    info->total_clusters = clusters(vfs.f_blocks);
  }
  return 0;
}
