#include "platform/dos/dos_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_stream.h"

namespace dos_host {
namespace {

int g_last_error = 0;

std::unordered_map<std::string, std::shared_ptr<DirList>>& Cache() {
  static std::unordered_map<std::string, std::shared_ptr<DirList>> cache;
  return cache;
}
constexpr size_t kCacheLimit = 512;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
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

int FromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case ENOMEM:
      return kDosNoMemory;
    case EXDEV:
      return kDosNotSameDevice;
    case ENOSPC:
    case EIO:
      return kDosWriteFault;
    default:
      return kDosAccessDenied;
  }
}

int Fail(int dos_error) {
  g_last_error = dos_error;
  return dos_error;
}

std::string JoinHost(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string HostOf(int drive, const std::vector<std::string>& comps) {
  std::string path = S().drives[drive].root;
  for (const std::string& c : comps) path = JoinHost(path, c);
  return path;
}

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
  if (S().upper_case) return dos_name;
  std::string out = dos_name;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsReadOnly(const struct stat& st) {
  return S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}

uint8_t HostAttrib(const std::string& host_path, const struct stat& st, const char* host_name) {
  uint8_t attrib = 0;
  if (S_ISDIR(st.st_mode)) attrib |= kDosAttrDirectory;
  if (IsReadOnly(st)) attrib |= kDosAttrReadOnly;
  unsigned char value[256];
  ssize_t n = lgetxattr(host_path.c_str(), kDosAttrXattr, value, sizeof value);
  uint32_t stored = 0;
  if (n >= 0 && Dos_ParseAttrXattr(value, static_cast<size_t>(n), &stored)) {
    attrib |= static_cast<uint8_t>(stored & kDosXattrBits);
  } else if (S_ISREG(st.st_mode)) {
    attrib |= kDosAttrArchive;  // DOS marks every new or changed file
  }
  if (host_name && host_name[0] == '.') attrib |= kDosAttrHidden;
  return attrib;
}

const std::vector<std::string>* CarvedNames(const std::string& host_dir) {
  auto it = S().carved.find(host_dir);
  return it == S().carved.end() ? nullptr : &it->second;
}

void BuildNames(std::vector<DirEntry>* entries) {
  std::vector<std::string> names;
  names.reserve(entries->size());
  for (const DirEntry& e : *entries) names.push_back(e.host);
  std::vector<std::string> dos = Dos_MapNames(names);
  for (size_t i = 0; i < entries->size(); ++i) (*entries)[i].dos = std::move(dos[i]);
}

std::shared_ptr<const DirList> ListDir(const std::string& host_dir, int* dos_error) {
  struct stat st;
  if (stat(host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Cache().erase(host_dir);
    *dos_error = kDosPathNotFound;
    return nullptr;
  }
  auto it = Cache().find(host_dir);
  if (it != Cache().end()) {
    const DirList& l = *it->second;
    if (l.dev == st.st_dev && l.ino == st.st_ino && SameTime(l.mtime, st.st_mtim) &&
        SameTime(l.ctime, st.st_ctim))
      return it->second;
    Cache().erase(it);
  }
  int fd = open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *dos_error = errno == ENOENT || errno == ENOTDIR ? kDosPathNotFound : FromErrno(errno);
    return nullptr;
  }
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    *dos_error = kDosNoMemory;
    return nullptr;
  }
  auto list = std::make_shared<DirList>();
  list->dev = st.st_dev;
  list->ino = st.st_ino;
  list->mtime = st.st_mtim;
  list->ctime = st.st_ctim;
  const std::vector<std::string>* carved = CarvedNames(host_dir);
  while (struct dirent* d = readdir(dir)) {
    const char* name = d->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    unsigned char type = d->d_type;
    if (type == DT_UNKNOWN) {
      struct stat est;
      if (fstatat(dirfd(dir), name, &est, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(est.st_mode) ? DT_DIR : S_ISREG(est.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type != DT_DIR && type != DT_REG) continue;
    if (carved) {
      bool hidden = false;
      for (const std::string& c : *carved) hidden = hidden || c == name;
      if (hidden) continue;
    }
    list->entries.push_back({name, "", type == DT_DIR});
  }
  closedir(dir);
  BuildNames(&list->entries);
  for (size_t i = 0; i < list->entries.size(); ++i) {
    if (!list->entries[i].dos.empty()) list->by_dos.emplace(list->entries[i].dos, int(i));
    list->by_host.emplace(list->entries[i].host, int(i));
  }
  if (Cache().size() >= kCacheLimit) Cache().clear();
  Cache()[host_dir] = list;
  return list;
}

void Invalidate(const std::string& host_dir) {
  Cache().erase(host_dir);
}
void InvalidateAll() {
  Cache().clear();
}

int DriveOfHost(const std::string& host, std::vector<std::string>* rest) {
  int best = -1;
  size_t best_len = 0;
  for (int d = 0; d < kDriveCount; ++d) {
    const Drive& drv = S().drives[d];
    if (!drv.exists) continue;
    const std::string& root = drv.root;
    bool inside = root == "/" ? host[0] == '/'
                              : host.compare(0, root.size(), root) == 0 &&
                                    (host.size() == root.size() || host[root.size()] == '/');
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
  if (!IsSep(*p)) dos = drv.cwd_dos;
  // Split and normalise textually, the way DOS canonicalises a path.
  std::vector<std::string> tokens;
  {
    const char* q = p;
    while (IsSep(*q)) ++q;
    std::string token;
    for (; *q; ++q) {
      if (IsSep(*q)) {
        tokens.push_back(token);
        token.clear();
      } else {
        token += *q;
      }
    }
    if (!token.empty()) tokens.push_back(token);
  }
  bool pattern = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::string t = Upper(tokens[i]);
    bool last = i + 1 == tokens.size();
    if (t.empty()) return Fail(kDosPathNotFound);
    if (t == ".") continue;
    if (t == "..") {
      if (dos.empty()) return Fail(kDosPathNotFound);
      dos.pop_back();
      continue;
    }
    if (last && (flags & kAllowPattern) && Dos_HasWildcard(t.c_str())) {
      pattern = true;
    } else {
      if (t.size() > 1 && t.back() == '.' && t.find('.') == t.size() - 1) t.pop_back();
      if (Dos_HasWildcard(t.c_str()) || !Dos_ValidName(t.c_str()))
        return Fail(last ? kDosFileNotFound : kDosPathNotFound);
      if (!last && Dos_IsDeviceName(t.c_str())) return Fail(kDosPathNotFound);
    }
    dos.push_back(t);
  }
  std::string full = DosOf(drive, dos);
  if (full.size() >= kMaxPath) return Fail(kDosPathNotFound);
  if (flags & kTextOnly) {
    out->drive = drive;
    out->full_dos = full;
    out->dos = std::move(dos);
    return 0;
  }

  // Map onto host names, reusing the current directory's prefix.
  std::vector<std::string> host;
  size_t k = 0;
  while (k < dos.size() && k < drv.cwd_dos.size() && dos[k] == drv.cwd_dos[k]) ++k;
  if (k + 1 > dos.size() && !dos.empty()) k = dos.size() - 1;  // leaf is looked up below
  host.assign(drv.cwd_host.begin(), drv.cwd_host.begin() + k);
  std::string dir = HostOf(drive, host);
  Kind kind = kDir;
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
    auto list = ListDir(dir, &err);
    if (!list) return Fail(kDosPathNotFound);
    auto it = list->by_dos.find(dos[i]);
    if (it == list->by_dos.end()) {
      if (!last) return Fail(kDosPathNotFound);
      host.push_back(CreateName(dos[i]));
      kind = kNone;
      break;
    }
    const DirEntry& e = list->entries[it->second];
    if (!last && !e.is_dir) return Fail(kDosPathNotFound);
    host.push_back(e.host);
    if (last)
      kind = e.is_dir ? kDir : kFile;
    else
      dir = JoinHost(dir, e.host);
  }
  if (dos.empty()) kind = kDir;
  out->drive = drive;
  out->kind = kind;
  out->leaf_is_pattern = pattern;
  out->full_dos = full;
  out->host_path = HostOf(drive, host);
  std::vector<std::string> parent(host.begin(), host.end() - (host.empty() ? 0 : 1));
  out->parent_host = HostOf(drive, parent);
  out->dos = std::move(dos);
  out->host = std::move(host);
  return 0;
}

}  // namespace dos_host

int Dos_LastError() {
  return dos_host::g_last_error;
}
