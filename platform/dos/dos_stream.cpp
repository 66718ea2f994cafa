/*
 * Opens binary streams by DOS path and converts between DOS and host paths. Both Dos_FOpen forms
 * go through Open, which resolves the path, opens the leaf relative to its parent's descriptor and
 * then checks the opened file itself before it changes anything. A Dos_FileId ties a path to one
 * particular file: Dos_GetFileId takes it, and Dos_CheckFileId or the second Dos_FOpen tests it
 * later.
 */
#include "platform/dos/dos_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_sys.h"

using namespace dos_host;

namespace {

// Passes the error through Fail and also stores it for the caller, whose pointer may be null.
int Report(int* out, int err) {
  Fail(err);
  if (out) *out = err;
  return err;
}

// With an id the file must exist already and be the one the id names; without one, "w" and "a" may
// create it.
FILE* Open(const char* dos_path, const char* mode, const Dos_FileId* id, int* dos_error) {
  if (dos_error) *dos_error = 0;
  if (!mode || !*mode) {
    Report(dos_error, kDosInvalidFunction);
    return nullptr;
  }
  // The plus is accepted at any place, so "r+b" and "rb+" mean the same.
  bool plus = std::strchr(mode, '+') != nullptr;
  char how = mode[0];
  if (how != 'r' && how != 'w' && how != 'a') {
    Report(dos_error, kDosInvalidFunction);
    return nullptr;
  }
  bool writes = plus || how != 'r';
  Resolved r;
  if (int err = Resolve(dos_path, &r)) {
    Report(dos_error, err);
    return nullptr;
  }
  if (r.kind == kDevice) {
    // NUL is the only device a stream can reach here.
    std::string base = r.dos.back().substr(0, r.dos.back().find('.'));
    // The extension was cut off above, so "NUL.TXT" reaches the null device too. A device can't
    // match a file identity, hence "not found" when an id is given.
    if (base != "NUL" || id) {
      Report(dos_error, id ? kDosFileNotFound : kDosAccessDenied);
      return nullptr;
    }
    FILE* f = std::fopen("/dev/null", writes ? "r+b" : "rb");
    if (!f) Report(dos_error, kDosTooManyOpenFiles);
    return f;
  }
  // A path with no components has no leaf name to open and is treated like a directory.
  if (r.kind == kDir || r.dos.empty()) {
    Report(dos_error, kDosAccessDenied);
    return nullptr;
  }
  if (r.kind == kNone && (how == 'r' || id)) {
    Report(dos_error, kDosFileNotFound);
    return nullptr;
  }
  if (r.kind == kNone && r.blocked) {
    // A new name never replaces or twins a host entry the DOS view does not show.
    Report(dos_error, kDosAccessDenied);
    return nullptr;
  }
  int err = 0;
  Fd parent = OpenParent(r, &err);
  if (!parent.ok()) {
    Report(dos_error, err);
    return nullptr;
  }
  // An early test by name, before the open. The name may still change hands afterwards, so the
  // identity is compared again on the open descriptor.
  if (id && CheckId(r, parent.get(), *id)) {
    Report(dos_error, kDosFileNotFound);
    return nullptr;
  }
  // Opened without truncating: a file is cut only once it is known to be a
  // writable regular file (and the chosen one).
  int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  flags |= plus ? O_RDWR : how == 'r' ? O_RDONLY : O_WRONLY;
  if (how == 'a') flags |= O_APPEND;
  // The name was absent when resolved. If someone creates it in between, O_EXCL fails with EEXIST
  // instead of opening a stranger's file.
  if (r.kind == kNone) flags |= O_CREAT | O_EXCL;
  // Should the name turn out to be a pipe, O_NONBLOCK keeps this call from waiting for the other
  // end; the regular-file test below then refuses it.
  int fd = SysOpenAt(parent.get(), r.leaf().c_str(), flags, 0666);
  if (fd < 0) {
    // ELOOP means the leaf is a symbolic link, which O_NOFOLLOW does not open.
    Report(dos_error, errno == EEXIST || errno == ELOOP ? kDosAccessDenied : FromErrno(errno));
    return nullptr;
  }
  struct stat st;
  Dos_FileId opened;
  // Examines the descriptor and not the name, so the answer holds for the file that was really
  // opened. Reading a read-only file is allowed; writing to it is not.
  if (!StatIdAt(fd, "", &st, &opened) || !S_ISREG(st.st_mode) ||
      (writes && r.kind != kNone && IsReadOnly(st))) {
    close(fd);
    Report(dos_error, kDosAccessDenied);
    return nullptr;
  }
  if (id && !SameFile(opened, *id)) {
    close(fd);
    Report(dos_error, kDosFileNotFound);
    return nullptr;
  }
  // The cut that "w" asks for, put off until type, read-only state and identity have passed. A
  // file created just now is empty anyway.
  if (how == 'w' && r.kind != kNone && ftruncate(fd, 0) != 0) {
    close(fd);
    Report(dos_error, FromErrno(errno));
    return nullptr;
  }
  // The flags are those it was opened with: no need to ask for them.
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // The parent directory has one more entry than when it was resolved.
  if (r.kind == kNone) Invalidate(r.parent_host);
  // fdopen does not truncate, not even for "w", so the mode only has to agree with the open flags.
  const char* fmode = how == 'r'   ? (plus ? "r+b" : "rb")
                      : how == 'w' ? (plus ? "w+b" : "wb")
                                   : (plus ? "a+b" : "ab");
  FILE* f = fdopen(fd, fmode);
  if (!f) {
    close(fd);
    Report(dos_error, kDosNoMemory);
  }
  return f;
}

}  // namespace

FILE* Dos_FOpen(const char* dos_path, const char* mode, int* dos_error) {
  return Open(dos_path, mode, nullptr, dos_error);
}

FILE* Dos_FOpen(const char* dos_path, const char* mode, const Dos_FileId& id, int* dos_error) {
  return Open(dos_path, mode, &id, dos_error);
}

int Dos_GetFileId(const char* dos_path, Dos_FileId* id) {
  Resolved r;
  if (int err = Resolve(dos_path, &r)) return err;
  // A drive's root has no host components and so no leaf whose identity could be taken.
  if ((r.kind != kFile && r.kind != kDir) || r.host.empty()) return Fail(kDosFileNotFound);
  int err = 0;
  Fd parent = OpenParent(r, &err);
  if (!parent.ok()) return Fail(err);
  Dos_FileId found;
  if (!IdentityAt(parent.get(), r.leaf().c_str(), &found)) return Fail(kDosFileNotFound);
  // The host name goes along with the identity, as Dos_TempFile compares it when it replaces the
  // file.
  found.host_name = r.leaf();
  if (id) *id = std::move(found);
  return 0;
}

int Dos_CheckFileId(const char* dos_path, const Dos_FileId& id) {
  Resolved r;
  if (int err = Resolve(dos_path, &r)) return err;
  int err = 0;
  Fd parent = OpenParent(r, &err);
  if (!parent.ok()) return Fail(err);
  return CheckId(r, parent.get(), id);
}

bool Dos_ToHostPath(const char* dos_path, std::string* host, int* dos_error) {
  Resolved r;
  if (int err = Resolve(dos_path, &r)) {
    if (dos_error) *dos_error = err;
    return false;
  }
  if (r.kind == kDevice) {
    if (dos_error) *dos_error = Fail(kDosAccessDenied);
    return false;
  }
  if (host) *host = r.host_path;
  if (dos_error) *dos_error = 0;
  return true;
}

// Resolves as much of the path as exists, finds the drive holding the result and maps the
// remaining components one by one. A component listed on disk takes its listed DOS name; another
// must already be a natural DOS name.
bool Dos_FromHostPath(const std::string& host, std::string* dos) {
  EnsureInit();
  if (host.empty() || host[0] != '/') return false;
  // Canonical form of the existing part, so links in it are seen through.
  std::string path = host;
  std::string tail;
  char buf[PATH_MAX];
  // Cuts components off the end until the rest exists. For "/home/u/new/a.txt" with only "/home/u"
  // present, two rounds leave tail as "/new/a.txt".
  while (!realpath(path.c_str(), buf)) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    tail = path.substr(slash) + tail;
    path.resize(slash);
  }
  std::string canon = std::string(buf) + tail;
  std::vector<std::string> rest;
  int d = DriveOfHost(canon, &rest);
  if (d < 0) return false;
  std::vector<std::string> names;
  for (size_t i = 0; i < rest.size(); ++i) {
    const std::string& name = rest[i];
    // realpath never saw the tail, so dot components can still be in it; they are refused rather
    // than worked out.
    if (name == "." || name == "..") return false;
    int err = 0;
    // The first i components name the directory in which component i is looked up.
    auto list = ListDir(d, rest, i, &err);
    std::string dos_name;
    if (list) {
      auto it = list->by_host.find(name);
      if (it != list->by_host.end()) dos_name = list->entries[it->second].dos;
    }
    // Not there (yet): only a name DOS could create maps.
    if (dos_name.empty() && !Dos_NaturalName(name, &dos_name)) return false;
    names.push_back(dos_name);
  }
  std::string out = DosOf(d, names);
  if (out.size() >= kMaxPath) return false;
  if (dos) *dos = out;
  return true;
}
