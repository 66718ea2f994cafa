/*
 * Walks a directory tree through open descriptors, one handle per directory. Dos_ScanOpen turns a
 * DOS path into the top handle, Dos_ScanList reads the entries of a handle and gives its
 * subdirectories DOS names, and Dos_ScanEnter opens one of those as a child handle and fills its
 * search record. A child holds a plain pointer to its parent and follows that chain, so a parent
 * has to stay open until its children are closed. Facts about each device are kept in one table
 * shared by the walks, which Dos_ScanOpen empties.
 */
#include "platform/dos/dos_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_temp_name.h"
#include "platform/dos/dos_time.h"

// Owns fd but not parent. dev and ino identify the directory for the loop test in Dos_ScanEnter.
struct Dos_ScanDir {
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
  Dos_ScanDir* parent = nullptr;
  size_t dos_len = 0;  // length of the directory's DOS path
  std::string host;    // host path
};

namespace {

using namespace dos_host;

// pseudo keeps the walk out of the device; no_xattr is set after a first unsupported fgetxattr, so
// later directories there skip that call.
struct DeviceInfo {
  bool pseudo = false;
  bool no_xattr = false;
};
std::unordered_map<dev_t, DeviceInfo>& Devices() {
  static std::unordered_map<dev_t, DeviceInfo> devices;
  return devices;
}

// File system type names of the mounts, by device (read once, when needed).
const std::unordered_map<dev_t, std::string>& MountTypes() {
  static std::unordered_map<dev_t, std::string> types;
  static bool loaded = false;
  if (loaded) return types;
  // Set before the open, so a failed open leaves the table empty and is not tried again.
  loaded = true;
  FILE* f = std::fopen("/proc/self/mountinfo", "re");
  if (!f) return types;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    unsigned major = 0, minor = 0;
    if (std::sscanf(line, "%*u %*u %u:%u", &major, &minor) != 2) continue;
    // The number of optional fields before the separator varies, so the type is found by " - " and
    // not by counting fields.
    const char* sep = std::strstr(line, " - ");
    if (!sep) continue;
    char type[64] = {};
    if (std::sscanf(sep + 3, "%63s", type) == 1) types[makedev(major, minor)] = type;
  }
  std::fclose(f);
  return types;
}

bool PseudoMagic(unsigned long magic) {
  switch (magic) {
    case 0x9fa0:      // proc
    case 0x62656572:  // sysfs
    case 0x1cd1:      // devpts
    case 0x27e0eb:    // cgroup
    case 0x63677270:  // cgroup2
    case 0x64626720:  // debugfs
    case 0x74726163:  // tracefs
    case 0x73636673:  // securityfs
    case 0xcafe4a11:  // bpf
    case 0x6165676c:  // pstore
    case 0xf97cff8c:  // selinuxfs
    case 0x62656570:  // configfs
    case 0x65735543:  // fusectl
    case 0x42494e4d:  // binfmt_misc
    case 0x19800202:  // mqueue
    case 0x6e736673:  // nsfs
    case 0xde5e81e4:  // efivarfs
    case 0x0187:      // autofs
    case 0x67596969:  // rpc_pipefs
      return true;
    default:
      return false;
  }
}

// Needs fd open on dev when the device is not yet known. The answer is stored even if fstatfs
// fails, and the device then counts as an ordinary one. The reference stays good while others are
// added, until the table is cleared.
const DeviceInfo& Device(dev_t dev, int fd) {
  auto it = Devices().find(dev);
  if (it != Devices().end()) return it->second;
  DeviceInfo info;
  struct statfs sfs;
  if (fstatfs(fd, &sfs) == 0) {
    info.pseudo = PseudoMagic(static_cast<unsigned long>(sfs.f_type));
    if (!info.pseudo && static_cast<unsigned long>(sfs.f_type) == 0x01021994) {
      // tmpfs magic: devtmpfs shares it, the mount table tells them apart.
      auto type = MountTypes().find(dev);
      info.pseudo = type != MountTypes().end() && type->second == "devtmpfs";
    }
  }
  return Devices().emplace(dev, info).first->second;
}

// The fixed head of a getdents64 record; the name follows it.
struct LinuxDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
};
// 8 + 8 + 2 + 1 = 19. sizeof(LinuxDirent64) is padded to 24 and would point into the name.
constexpr size_t kDirentNameOffset = 19;
static_assert(offsetof(struct dirent64, d_name) == kDirentNameOffset, "getdents64 layout");

}  // namespace

Dos_ScanDir* Dos_ScanOpen(const char* dos_path, int* dos_error) {
  Resolved r;
  int err = Resolve(dos_path, &r);
  if (!err && r.kind != kDir) err = kDosPathNotFound;
  if (err) {
    if (dos_error) *dos_error = err;
    return nullptr;
  }
  // release() hands the descriptor over, so each path below closes it or stores it in the handle.
  int fd = OpenBeneath(r.drive, r.host, r.host.size(), O_RDONLY | O_DIRECTORY).release();
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) close(fd);
    if (dos_error) *dos_error = Fail(kDosPathNotFound);
    return nullptr;
  }
  Devices().clear();  // mounts may have changed since the last walk
  auto* dir = new Dos_ScanDir;
  dir->fd = fd;
  dir->dev = st.st_dev;
  dir->ino = st.st_ino;
  dir->dos_len = r.full_dos.size();
  dir->host = r.host_path;
  if (dos_error) *dos_error = 0;
  return dir;
}

// Files are collected too, because the DOS names are built over the whole set of entries. Reading
// continues from the descriptor's position, so a handle gives its entries once; a second call
// finds the end and returns an empty list.
bool Dos_ScanList(Dos_ScanDir* dir, std::vector<Dos_SubDir>* subdirs) {
  subdirs->clear();
  if (!dir || dir->fd < 0) return false;
  std::vector<DirEntry> entries;
  bool any_dir = false;
  alignas(8) char buf[32768];
  for (;;) {
    long n = syscall(SYS_getdents64, dir->fd, buf, sizeof buf);
    if (n < 0) return false;
    if (n == 0) break;
    for (long pos = 0; pos < n;) {
      auto* d = reinterpret_cast<LinuxDirent64*>(buf + pos);
      const char* name = buf + pos + kDirentNameOffset;
      // Advanced before the tests below, whose continue would otherwise read the same record for
      // ever.
      pos += d->d_reclen;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      unsigned char type = d->d_type;
      // Some file systems leave the type open; just those entries cost a stat. A symbolic link is
      // not followed, stays DT_UNKNOWN and is dropped below.
      if (type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(dir->fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
      }
      if (type != DT_DIR && type != DT_REG) continue;
      // Left out as the listing leaves them out, so the aliases agree.
      if (type == DT_REG && Dos_IsTempName(name)) continue;
      any_dir = any_dir || type == DT_DIR;
      entries.push_back({name, "", type == DT_DIR});
    }
  }
  // Without a subdirectory there is nothing to return, so the work of building names is saved.
  if (!any_dir) return true;
  // Carved names go before BuildNames runs, so they have no part in the names it gives the others.
  if (const std::vector<std::string>* carved = CarvedNames(dir->host)) {
    std::vector<DirEntry> kept;
    for (DirEntry& e : entries) {
      bool hidden = false;
      for (const std::string& c : *carved) hidden = hidden || c == e.host;
      if (!hidden) kept.push_back(std::move(e));
    }
    entries.swap(kept);
  }
  BuildNames(&entries);
  for (DirEntry& e : entries) {
    if (!e.is_dir || e.dos.empty()) continue;
    Dos_SubDir sub;
    std::memset(sub.name, 0, sizeof sub.name);
    // The zeroed 13 bytes hold at most 8 + 1 + 3 = 12 characters and the ending zero.
    std::memcpy(sub.name, e.dos.data(), e.dos.size());
    sub.host = std::move(e.host);
    subdirs->push_back(std::move(sub));
  }
  return true;
}

// Each refusal returns null with rec untouched and no descriptor left open. On success the caller
// owns the new handle, which refers to parent.
Dos_ScanDir* Dos_ScanEnter(Dos_ScanDir* parent, const Dos_SubDir& sub, Dos_FindRec* rec) {
  if (!parent || parent->fd < 0) return nullptr;
  // Below "C:\" (3) the name DIR gives 6; below "C:\DIR" (6) a backslash is added, so SUB gives 6
  // + 1 + 3 = 10.
  size_t len = parent->dos_len + (parent->dos_len > 3 ? 1 : 0) + std::strlen(sub.name);
  if (len >= kMaxPath) return nullptr;
  // O_NOFOLLOW makes the open fail if the entry has become a symbolic link since it was listed.
  int fd = openat(parent->fd, sub.host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return nullptr;
  }
  const DeviceInfo* info = nullptr;
  // The pseudo test is made where the device number changes; a directory on its parent's device
  // goes straight to the loop test.
  if (st.st_dev != parent->dev) {
    info = &Device(st.st_dev, fd);
    if (info->pseudo) {
      close(fd);
      return nullptr;
    }
  }
  // The parent itself is compared too, so a directory mounted onto its own child is caught at the
  // first step.
  for (Dos_ScanDir* up = parent; up; up = up->parent) {
    if (up->dev == st.st_dev && up->ino == st.st_ino) {
      close(fd);
      return nullptr;
    }
  }
  if (!info) info = &Device(st.st_dev, fd);
  std::memset(rec, 0, sizeof *rec);
  uint8_t attrib = kDosAttrDirectory;
  // A missing or unreadable attribute leaves the plain directory bit. Only an answer of "not
  // supported" marks the whole device.
  if (!info->no_xattr) {
    unsigned char value[256];
    ssize_t n = fgetxattr(fd, kDosAttrXattr, value, sizeof value);
    uint32_t stored = 0;
    if (n >= 0 && Dos_ParseAttrXattr(value, static_cast<size_t>(n), &stored))
      attrib |= static_cast<uint8_t>(stored & kDosXattrBits);
    else if (n < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP))
      Devices()[st.st_dev].no_xattr = true;
  }
  if (sub.host[0] == '.') attrib |= kDosAttrHidden;
  rec->attrib = attrib;
  uint16_t date = 0, time = 0;
  Dos_PackTime(st.st_mtime, &date, &time);
  rec->date = date;
  rec->time = time;
  std::memcpy(rec->name, sub.name, sizeof rec->name);
  auto* dir = new Dos_ScanDir;
  dir->fd = fd;
  dir->dev = st.st_dev;
  dir->ino = st.st_ino;
  dir->parent = parent;
  dir->dos_len = len;
  dir->host = JoinHost(parent->host, sub.host);
  return dir;
}

// Leaves the parent open. Handles entered from this one must be closed before it.
void Dos_ScanClose(Dos_ScanDir* dir) {
  if (!dir) return;
  if (dir->fd >= 0) close(dir->fd);
  delete dir;
}
