/*
 * Finds, lists, makes and enters entries of a DOS directory by the names they have on the host.
 * The directory comes in as a DOS path, which ResolveDir turns into a drive and a host path; the
 * entry is then reached relative to an open directory descriptor. Names are matched against the
 * listing ListDir gives. Where an entry proves to be gone, or a directory is made or taken back,
 * Invalidate is called for the directory so that its old listing is not relied on.
 */
#include "platform/dos/dos_host_leaf.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_sys.h"

using namespace dos_host;

namespace {

// An error of Resolve is passed on as it is; a path that resolves to anything but a directory
// becomes kDosPathNotFound.
int ResolveDir(const char* dos_dir, Resolved* r) {
  if (int err = Resolve(dos_dir, r)) return err;
  return r->kind == kDir ? 0 : Fail(kDosPathNotFound);
}

// A listed entry as it is now; false when it is gone since it was listed.
bool Describe(int dir, const DirEntry& entry, Dos_LeafEntry* out) {
  struct stat st;
  if (!StatIdAt(dir, entry.host.c_str(), &st, &out->id)) return false;
  out->kind = S_ISDIR(st.st_mode) ? Dos_LeafKind::kDir : Dos_LeafKind::kFile;
  out->dos_name = entry.dos;
  out->attrib = HostAttrib(dir, entry.host.c_str(), st);
  out->id.host_name = entry.host;
  return true;
}

// Looks `leaf` up in the resolved directory; *dir gets the directory open
// for reading (fsync and *at calls).
int FindIn(const Resolved& r, const std::string& leaf, Dos_LeafEntry* out, Fd* dir) {
  int err = 0;
  auto list = ListDir(r.drive, r.host, r.host.size(), &err, dir);
  if (!list) return Fail(err);
  *out = Dos_LeafEntry{};
  const DirEntry* entry = nullptr;
  // Three lookups in this order: the exact name in the listing, the exact name on disk though not
  // listed, then a name that is the same to DOS. With `readme` and `README` both there, each is
  // thus found as itself and not as the other's twin.
  auto it = list->by_host.find(leaf);
  struct stat st;
  if (it != list->by_host.end()) {
    entry = &list->entries[static_cast<size_t>(it->second)];
  } else if (fstatat(dir->get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    out->kind = Dos_LeafKind::kOther;
    out->id.host_name = leaf;
    return 0;
  } else {
    std::string key = Dos_HostNameKey(leaf);
    // A name without a DOS form has no twin, and one whose key is not in folded needs no scan of
    // the entries.
    if (key.empty() || !list->folded.count(key)) return 0;
    out->kind = Dos_LeafKind::kOther;  // unless a listed entry is the twin
    for (const DirEntry& e : list->entries) {
      if (Dos_HostNameKey(e.host) == key) {
        entry = &e;
        break;
      }
    }
    // The key is taken, but by nothing in entries: the answer stays kOther with no name filled in.
    if (!entry) return 0;
  }
  // The entry can go away between the listing and this call. Then nothing is in the way, so the
  // answer goes back to kNone.
  if (!Describe(dir->get(), *entry, out)) {
    *out = Dos_LeafEntry{};
    Invalidate(r.host_path);
  }
  return 0;
}

}  // namespace

std::string Dos_HostNameKey(const std::string& host_name) {
  std::string cp437;
  return Dos_HostToName(host_name, &cp437) ? Dos_UpperName(cp437) : std::string();
}

std::string Dos_NewHostName(const char* dos_name) {
  EnsureInit();
  return CreateName(dos_name ? dos_name : "");
}

bool Dos_HostLeafValid(const char* leaf) {
  if (!leaf || !leaf[0]) return false;
  size_t n = std::strlen(leaf);
  if (n > 255 || std::strchr(leaf, '/')) return false;
  return std::strcmp(leaf, ".") != 0 && std::strcmp(leaf, "..") != 0;
}

bool Dos_DirTakesLeaf(size_t dos_dir_length) {
  // One separator and a full 8.3 name (8 + 1 + 3 = 12) are added. With paths of at most 259 bytes,
  // a directory path of 246 still passes: 246 + 1 + 12 = 259.
  return dos_dir_length + 1 + 12 < kMaxPath;
}

size_t Dos_LeastNameLength(const std::string& host_name) {
  std::string natural;
  if (Dos_NaturalName(host_name, &natural)) return natural.size();
  std::string base, ext;
  Dos_AliasStem(host_name, &base, &ext);
  // The 2 is for `~1`. A base of six or more with a three-letter extension gives 6 + 2 + 1 + 3 =
  // 12; a base of two without one gives 4.
  return std::min<size_t>(base.size(), 6) + 2 + (ext.empty() ? 0 : 1 + ext.size());
}

int Dos_FindHostLeaf(const char* dos_dir, const char* leaf, Dos_LeafEntry* found) {
  if (!Dos_HostLeafValid(leaf)) return Fail(kDosFileNotFound);
  Resolved r;
  if (int err = ResolveDir(dos_dir, &r)) return err;
  Dos_LeafEntry entry;
  Fd dir;
  if (int err = FindIn(r, leaf, &entry, &dir)) return err;
  if (found) *found = std::move(entry);
  return 0;
}

int Dos_ListHostLeaves(const char* dos_dir, std::vector<Dos_LeafEntry>* entries) {
  Resolved r;
  if (int err = ResolveDir(dos_dir, &r)) return err;
  int err = 0;
  Fd dir;
  auto list = ListDir(r.drive, r.host, r.host.size(), &err, &dir);
  if (!list) return Fail(err);
  std::vector<Dos_LeafEntry> found;
  found.reserve(list->entries.size());
  for (const DirEntry& e : list->entries) {
    Dos_LeafEntry leaf;
    if (Describe(dir.get(), e, &leaf)) found.push_back(std::move(leaf));
  }
  // What DOS does not show is in the way all the same.
  int read_fd = openat(dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // fdopendir takes over the descriptor and closedir closes it, hence one apart from `dir`. Only
  // when fdopendir fails must read_fd be closed here.
  DIR* raw = read_fd < 0 ? nullptr : fdopendir(read_fd);
  if (!raw) {
    if (read_fd >= 0) close(read_fd);
    return Fail(kDosNoMemory);
  }
  while (struct dirent* d = readdir(raw)) {
    std::string name = d->d_name;
    // Listed names are passed over, so no entry comes twice and one that Describe found gone does
    // not return as kOther.
    if (name == "." || name == ".." || list->by_host.count(name)) continue;
    Dos_LeafEntry other;
    other.kind = Dos_LeafKind::kOther;
    other.id.host_name = name;
    found.push_back(std::move(other));
  }
  closedir(raw);
  if (entries) *entries = std::move(found);
  return 0;
}

int Dos_MkDirLeafDurable(const char* dos_dir, const char* leaf) {
  if (!Dos_HostLeafValid(leaf)) return Fail(kDosAccessDenied);
  Resolved r;
  if (int err = ResolveDir(dos_dir, &r)) return err;
  if (!Dos_DirTakesLeaf(r.full_dos.size())) return Fail(kDosPathNotFound);
  Fd dir = OpenBeneath(r.drive, r.host, r.host.size(), O_RDONLY | O_DIRECTORY);
  if (!dir.ok()) return Fail(errno == ENOENT ? kDosPathNotFound : FromErrno(errno));
  if (SysMkdirAt(dir.get(), leaf, 0777) != 0)
    return Fail(errno == EEXIST ? kDosAccessDenied : FromErrno(errno));
  // Comes before the fsync because the directory exists by now, whether or not that succeeds.
  Invalidate(r.host_path);
  if (SysFsync(dir.get()) != 0) {
    // Taken before the removal, which can change errno.
    int err = FromErrno(errno);
    SysUnlinkAt(dir.get(), leaf, AT_REMOVEDIR);
    Invalidate(r.host_path);
    return Fail(err);
  }
  return 0;
}

int Dos_ChDirLeaf(const char* dos_dir, const char* leaf) {
  if (!Dos_HostLeafValid(leaf)) return Fail(kDosPathNotFound);
  Resolved r;
  if (int err = ResolveDir(dos_dir, &r)) return err;
  int err = 0;
  Fd dir;
  auto list = ListDir(r.drive, r.host, r.host.size(), &err, &dir);
  if (!list) return Fail(err);
  auto it = list->by_host.find(leaf);
  if (it == list->by_host.end()) return Fail(kDosPathNotFound);
  const DirEntry& e = list->entries[static_cast<size_t>(it->second)];
  if (!e.is_dir || e.dos.empty()) return Fail(kDosPathNotFound);
  std::vector<std::string> host = r.host, dos = r.dos;
  host.push_back(e.host);
  dos.push_back(e.dos);
  if (DosOf(r.drive, dos).size() >= kMaxPath) return Fail(kDosPathNotFound);
  // The directories above it are known by identity, as after Dos_ChDir: a
  // later path through them starts there once that identity is seen.
  std::vector<std::pair<dev_t, ino_t>> above;
  // One identity is needed for each host part. A directory of two parts with two identities gains
  // its own as the third, for the new path of three; with any other count the list is left out and
  // SetCwd gets null.
  if (r.above.size() == r.host.size()) {
    above = r.above;
    above.emplace_back(list->dev, list->ino);
  }
  return SetCwd(r.drive, host, dos, above.empty() ? nullptr : &above, dir.get());
}
