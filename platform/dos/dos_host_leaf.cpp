#include "platform/dos/dos_host_leaf.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_sys.h"

using namespace dos_host;

namespace {

// The name as DOS would compare it, when it has a DOS form at all.
bool Folded(const std::string& host_name, std::string* key) {
  std::string cp437;
  if (!Dos_HostToName(host_name, &cp437)) return false;
  *key = Dos_UpperName(cp437);
  return true;
}

int ResolveDir(const char* dos_dir, Resolved* r) {
  if (int err = Resolve(dos_dir, r)) return err;
  return r->kind == kDir ? 0 : Fail(kDosPathNotFound);
}

// Looks `leaf` up in the resolved directory; *dir gets the directory open
// for reading (fsync and *at calls).
int FindIn(const Resolved& r, const std::string& leaf, Dos_LeafEntry* out, Fd* dir) {
  int err = 0;
  auto list = ListDir(r.drive, r.host, r.host.size(), &err, dir);
  if (!list) return Fail(err);
  *out = Dos_LeafEntry{};
  const DirEntry* entry = nullptr;
  auto it = list->by_host.find(leaf);
  struct stat st;
  if (it != list->by_host.end()) {
    entry = &list->entries[static_cast<size_t>(it->second)];
  } else if (fstatat(dir->get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    out->kind = Dos_LeafKind::kOther;
    out->id.host_name = leaf;
    return 0;
  } else {
    std::string key;
    if (!Folded(leaf, &key) || !list->folded.count(key)) return 0;
    out->kind = Dos_LeafKind::kOther;  // unless a listed entry is the twin
    for (const DirEntry& e : list->entries) {
      std::string other;
      if (Folded(e.host, &other) && other == key) {
        entry = &e;
        break;
      }
    }
    if (!entry) return 0;
  }
  if (fstatat(dir->get(), entry->host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !IdentityAt(dir->get(), entry->host.c_str(), &out->id)) {
    // Gone since it was listed.
    *out = Dos_LeafEntry{};
    Invalidate(r.host_path);
    return 0;
  }
  out->kind = S_ISDIR(st.st_mode) ? Dos_LeafKind::kDir : Dos_LeafKind::kFile;
  out->dos_name = entry->dos;
  out->attrib = HostAttrib(dir->get(), entry->host.c_str(), st);
  out->id.host_name = entry->host;
  return 0;
}

}  // namespace

bool Dos_HostLeafValid(const char* leaf) {
  if (!leaf || !leaf[0]) return false;
  size_t n = std::strlen(leaf);
  if (n > 255 || std::strchr(leaf, '/')) return false;
  return std::strcmp(leaf, ".") != 0 && std::strcmp(leaf, "..") != 0;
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

int Dos_MkDirLeafDurable(const char* dos_dir, const char* leaf) {
  if (!Dos_HostLeafValid(leaf)) return Fail(kDosAccessDenied);
  Resolved r;
  if (int err = ResolveDir(dos_dir, &r)) return err;
  // Its DOS name, up to 12 characters, must still make a path DOS can hold.
  if (r.full_dos.size() + 1 + 12 >= kMaxPath) return Fail(kDosPathNotFound);
  Dos_LeafEntry in_way;
  Fd dir;
  if (int err = FindIn(r, leaf, &in_way, &dir)) return err;
  if (in_way.kind != Dos_LeafKind::kNone) return Fail(kDosAccessDenied);
  if (SysMkdirAt(dir.get(), leaf, 0777) != 0) return Fail(FromErrno(errno));
  Invalidate(r.host_path);
  if (SysFsync(dir.get()) != 0) {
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
  auto list = ListDir(r.drive, r.host, r.host.size(), &err);
  if (!list) return Fail(err);
  auto it = list->by_host.find(leaf);
  if (it == list->by_host.end()) return Fail(kDosPathNotFound);
  const DirEntry& e = list->entries[static_cast<size_t>(it->second)];
  if (!e.is_dir || e.dos.empty()) return Fail(kDosPathNotFound);
  std::vector<std::string> host = r.host, dos = r.dos;
  host.push_back(e.host);
  dos.push_back(e.dos);
  if (DosOf(r.drive, dos).size() >= kMaxPath) return Fail(kDosPathNotFound);
  return SetCwd(r.drive, host, dos);
}
