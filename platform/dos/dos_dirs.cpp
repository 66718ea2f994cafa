#include "platform/dos/dos_dirs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_names.h"

using namespace dos_host;

namespace {

bool IsPrefix(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() > b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// rename without replacing the target; where the file system cannot do
// that atomically, a check just before.
int RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef SYS_renameat2
  if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 1 /*NOREPLACE*/) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(from.c_str(), to.c_str());
}

}  // namespace

int Dos_ChDir(const char* dos_path) {
  Resolved r;
  if (int err = Resolve(dos_path, &r)) return err;
  if (r.kind != kDir) return Fail(kDosPathNotFound);
  Drive& drv = S().drives[r.drive];
  drv.cwd_host = r.host;
  drv.cwd_dos = r.dos;
  return 0;
}

int Dos_GetCwd(int drive, std::string* dos_path) {
  EnsureInit();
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
  if (r.kind != kNone || r.dos.empty()) return Fail(kDosAccessDenied);
  if (mkdir(r.host_path.c_str(), 0777) != 0) return Fail(FromErrno(errno));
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
  struct stat st;
  if (lstat(r.host_path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(kDosPathNotFound);
  if (rmdir(r.host_path.c_str()) != 0) {
    return Fail(errno == ENOENT ? kDosPathNotFound : kDosAccessDenied);
  }
  Invalidate(r.parent_host);
  Invalidate(r.host_path);
  return 0;
}

int Dos_Delete(const char* dos_path) {
  Resolved r;
  if (int err = Resolve(dos_path, &r)) return err;
  if (r.kind == kNone) return Fail(kDosFileNotFound);
  if (r.kind != kFile) return Fail(kDosAccessDenied);
  struct stat st;
  if (lstat(r.host_path.c_str(), &st) != 0) return Fail(FromErrno(errno));
  if (!S_ISREG(st.st_mode) || IsReadOnly(st)) return Fail(kDosAccessDenied);
  if (unlink(r.host_path.c_str()) != 0) return Fail(FromErrno(errno));
  Invalidate(r.parent_host);
  return 0;
}

int Dos_Rename(const char* old_path, const char* new_path) {
  Resolved from, to;
  if (int err = Resolve(old_path, &from)) return err;
  if (int err = Resolve(new_path, &to)) return err;
  if (from.drive != to.drive) return Fail(kDosNotSameDevice);
  if (from.kind == kNone) return Fail(kDosFileNotFound);
  if (from.kind == kDevice || to.kind == kDevice || from.dos.empty()) return Fail(kDosAccessDenied);
  if (to.kind != kNone) return Fail(kDosAccessDenied);
  struct stat st;
  if (lstat(from.host_path.c_str(), &st) != 0) return Fail(FromErrno(errno));
  if (IsReadOnly(st)) return Fail(kDosAccessDenied);
  if (S_ISDIR(st.st_mode)) {
    // Directories are renamed in place, never moved.
    if (from.parent_host != to.parent_host) return Fail(kDosAccessDenied);
    for (int d = 0; d < kDriveCount; ++d)
      if (d == from.drive && IsPrefix(from.host, S().drives[d].cwd_host))
        return Fail(kDosAccessDenied);
  } else if (!S_ISREG(st.st_mode)) {
    return Fail(kDosFileNotFound);
  }
  if (RenameNoReplace(from.host_path, to.host_path) != 0) return Fail(FromErrno(errno));
  Invalidate(from.parent_host);
  Invalidate(to.parent_host);
  return 0;
}

int Dos_GetDiskFree(int drive, Dos_DiskFree* info) {
  EnsureInit();
  int d = drive == 0 ? S().current : drive - 1;
  if (d < 0 || d >= kDriveCount || !S().drives[d].exists) return Fail(kDosInvalidDrive);
  struct statvfs vfs;
  if (statvfs(S().drives[d].root.c_str(), &vfs) != 0) return Fail(kDosInvalidDrive);
  constexpr unsigned kSector = 512, kPerCluster = 64;
  constexpr unsigned long long kCluster = kSector * kPerCluster;
  auto clusters = [&](unsigned long long blocks) {
    unsigned long long n = blocks * vfs.f_frsize / kCluster;
    return static_cast<unsigned>(n > 0xFFFF ? 0xFFFF : n);
  };
  if (info) {
    info->sectors_per_cluster = kPerCluster;
    info->bytes_per_sector = kSector;
    info->avail_clusters = clusters(vfs.f_bavail);
    info->total_clusters = clusters(vfs.f_blocks);
  }
  return 0;
}
