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
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_names.h"

using namespace dos_host;

namespace {

int Report(int* out, int err) {
  Fail(err);
  if (out) *out = err;
  return err;
}

}  // namespace

FILE* Dos_FOpen(const char* dos_path, const char* mode, int* dos_error) {
  if (dos_error) *dos_error = 0;
  if (!mode || !*mode) {
    Report(dos_error, kDosInvalidFunction);
    return nullptr;
  }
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
    if (base != "NUL") {
      Report(dos_error, kDosAccessDenied);
      return nullptr;
    }
    FILE* f = std::fopen("/dev/null", writes ? "r+b" : "rb");
    if (!f) Report(dos_error, kDosTooManyOpenFiles);
    return f;
  }
  if (r.kind == kDir || r.dos.empty()) {
    Report(dos_error, kDosAccessDenied);
    return nullptr;
  }
  int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  flags |= plus ? O_RDWR : how == 'r' ? O_RDONLY : O_WRONLY;
  if (how == 'a') flags |= O_APPEND;
  if (r.kind == kNone) {
    if (how == 'r') {
      Report(dos_error, kDosFileNotFound);
      return nullptr;
    }
    // A new name never replaces a host entry the DOS view does not show.
    flags |= O_CREAT | O_EXCL;
  } else {
    struct stat st;
    if (lstat(r.host_path.c_str(), &st) != 0) {
      Report(dos_error, FromErrno(errno));
      return nullptr;
    }
    if (!S_ISREG(st.st_mode) || (writes && IsReadOnly(st))) {
      Report(dos_error, kDosAccessDenied);
      return nullptr;
    }
    if (how == 'w') flags |= O_TRUNC;
  }
  int fd = open(r.host_path.c_str(), flags, 0666);
  if (fd < 0) {
    Report(dos_error, errno == EEXIST || errno == ELOOP ? kDosAccessDenied : FromErrno(errno));
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    Report(dos_error, kDosAccessDenied);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (r.kind == kNone) Invalidate(r.parent_host);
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

bool Dos_FromHostPath(const std::string& host, std::string* dos) {
  EnsureInit();
  if (host.empty() || host[0] != '/') return false;
  // Canonical form of the existing part, so links in it are seen through.
  std::string path = host;
  std::string tail;
  char buf[PATH_MAX];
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
  std::string dir = S().drives[d].root;
  std::vector<std::string> names;
  for (const std::string& name : rest) {
    if (name == "." || name == "..") return false;
    int err = 0;
    auto list = ListDir(dir, &err);
    std::string dos_name;
    if (list) {
      auto it = list->by_host.find(name);
      if (it != list->by_host.end()) dos_name = list->entries[it->second].dos;
    }
    if (dos_name.empty()) {
      // Not there (yet): only a name DOS could create maps.
      if (!Dos_NaturalCandidate(name)) return false;
      for (char c : name)
        dos_name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    names.push_back(dos_name);
    dir = JoinHost(dir, name);
  }
  std::string out = DosOf(d, names);
  if (out.size() >= kMaxPath) return false;
  if (dos) *dos = out;
  return true;
}
