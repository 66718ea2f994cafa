#pragma once
// Inner workings shared by the files of the DOS layer (not for other folders).
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/dos/dos_file_id.h"

namespace dos_host {

constexpr int kDriveCount = 26;
constexpr size_t kMaxPath = 260;  // bytes with the NUL, as DOS

// An owned file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

struct Drive {
  bool exists = false;
  std::string root;                   // host directory, canonical
  Fd root_fd;                         // every host path is resolved beneath it
  std::vector<std::string> cwd_host;  // current directory below root (host names)
  std::vector<std::string> cwd_dos;   // the same in DOS names
  dev_t cwd_dev = 0;                  // the current directory's identity, checked
  ino_t cwd_ino = 0;                  // whenever a path goes through it
  // The identities of the directories above it (entry i: the first i
  // components; entry 0, the root, is never checked), when known: a path
  // through one of them starts there, once its identity is seen to hold.
  std::vector<std::pair<dev_t, ino_t>> cwd_above;
};

struct State {
  Drive drives[kDriveCount];
  int current = 2;
  int prog_drive = -1;
  bool upper_case = false;
  bool initialised = false;
  // Host directory -> names hidden there because another drive starts there.
  std::unordered_map<std::string, std::vector<std::string>> carved;
};
State& S();
// Sets the layer up from the environment on first use without Dos_Init.
void EnsureInit();
// Makes a directory the current one of its drive, remembering its identity;
// 0 or a DOS error number.
// `above` (optional): the identities of the directories above it, one for
// each component (Resolved::above).
// `parent` (optional, -1 when none): the directory holding its leaf, as a
// look-up just opened it beneath the root; the leaf is then asked there,
// without following a link, instead of walking the path again.
int SetCwd(int drive, const std::vector<std::string>& host, const std::vector<std::string>& dos,
           const std::vector<std::pair<dev_t, ino_t>>* above = nullptr, int parent = -1);

// One host directory as DOS sees it: regular files and directories only.
struct DirEntry {
  std::string host;
  std::string dos;
  bool is_dir = false;
};
struct DirList {
  std::vector<DirEntry> entries;  // directory order
  std::unordered_map<std::string, int> by_dos;
  std::unordered_map<std::string, int> by_host;
  // Every host name of the directory, listed or not, as the upper-case DOS
  // name it would be: a new name equal to one of them is refused.
  std::unordered_set<std::string> folded;
  // The layer's hidden temporaries found there (dos_temp_name.h): never
  // listed.
  std::vector<std::string> temporaries;
  dev_t dev = 0;
  ino_t ino = 0;
  struct timespec mtime = {}, ctime = {};
};
// The listing of the directory `comps[0..count)` below a drive's root (cached
// while the directory is unchanged). The directory is opened beneath the
// root; its descriptor is handed out in *dir, and its stat in *st, when
// asked for.
std::shared_ptr<const DirList> ListDir(int drive, const std::vector<std::string>& comps,
                                       size_t count, int* dos_error, Fd* dir = nullptr,
                                       struct stat* dir_st = nullptr);
// The same of a directory held open as `dir_fd` (opened beneath the root and
// checked by the caller) whose host names are `comps`: asked through the
// descriptor, never by its path.
std::shared_ptr<const DirList> ListHeldDir(int drive, const std::vector<std::string>& comps,
                                           int dir_fd, int* dos_error);
void Invalidate(const std::string& host_dir);
void InvalidateAll();
// Forgets every open search (the drive table is new).
void ResetSearches();
// Names of `host_dir` that belong to another drive.
const std::vector<std::string>* CarvedNames(const std::string& host_dir);
// The directory entries to list from raw names: fills `out` with DOS names.
void BuildNames(std::vector<DirEntry>* entries);

enum Kind { kNone = 0, kFile = 1, kDir = 2, kDevice = 3 };
struct Resolved {
  int drive = 0;
  std::vector<std::string> dos;   // components below the root, DOS names
  std::vector<std::string> host;  // the same as host names (leaf as it would be created)
  std::string host_path;          // full host path
  std::string parent_host;        // host directory holding the leaf
  std::string full_dos;           // "C:\\DIR\\NAME"
  Kind kind = kNone;
  bool leaf_is_pattern = false;
  // The leaf is missing, but a host entry DOS does not show (a link, a
  // case-only twin) would clash with creating it.
  bool blocked = false;
  // The directory whose listing gave the leaf, as the look-up opened it;
  // the first OpenParent takes it, so the call acts where it looked.
  mutable std::shared_ptr<Fd> parent_fd;
  // That directory's listing, as the look-up read it (with parent_fd).
  std::shared_ptr<const DirList> parent_list;
  // The identity of each directory the look-up went through (entry i: the
  // first i components), when all are known.
  std::vector<std::pair<dev_t, ino_t>> above;
  // The leaf's name in its directory ("." for a drive's root).
  const std::string& leaf() const;
};
constexpr int kAllowPattern = 1;
constexpr int kTextOnly = 2;  // canonical DOS form only, host not consulted
// Resolves a DOS path; 0 or a DOS error number.
int Resolve(const char* dos_path, Resolved* out, int flags = 0);

// Opens `comps[0..count)` beneath the drive's root, never through a link
// (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS, or openat component by
// component with O_NOFOLLOW where the kernel has no openat2). -1 with errno.
Fd OpenBeneath(int drive, const std::vector<std::string>& comps, size_t count, int flags,
               mode_t mode = 0);
// The directory holding a resolved path's leaf: the descriptor its look-up
// opened beneath the root, or opened again beneath it.
Fd OpenParent(const Resolved& r, int* dos_error);
// Identity of entry `name` of `dir_fd` (name "" for the descriptor itself),
// without following a link; host_name is left alone. false when it is gone.
bool IdentityAt(int dir_fd, const char* name, Dos_FileId* id);
// The stat and the identity of the same entry from one statx, so the two
// cannot describe different files and the entry is asked once.
bool StatIdAt(int dir_fd, const char* name, struct stat* st, Dos_FileId* id);
bool SameFile(const Dos_FileId& a, const Dos_FileId& b);
// 0 when the leaf of `r` in `parent_fd` is the file of `id`, else 2.
int CheckId(const Resolved& r, int parent_fd, const Dos_FileId& id);
// Test hooks: called with the relative host path just before every open
// beneath a root; and a switch to the openat fallback.
extern void (*g_before_open)(const std::string& rel_path);
extern bool g_force_fallback;

std::string JoinHost(const std::string& dir, const std::string& name);
std::string HostOf(int drive, const std::vector<std::string>& host_comps);
std::string DosOf(int drive, const std::vector<std::string>& dos_comps);
// Name to create for a new DOS name (lower case unless DOS_NAME_CASE=upper).
std::string CreateName(const std::string& dos_name);
int FromErrno(int err);
int Fail(int dos_error);  // records the error, returns it
// Attribute of entry `name` of directory `dir_fd` from its stat (name "."
// for the directory itself); the extended attribute is read without
// following a link.
uint8_t HostAttrib(int dir_fd, const char* name, const struct stat& st);
// The same for an entry already open as `fd`: its extended attribute is
// read through the descriptor.
uint8_t HostAttribOfFd(int fd, const char* name, const struct stat& st);
bool IsReadOnly(const struct stat& st);
// Longest-prefix drive of a canonical host path; -1 when on no drive.
int DriveOfHost(const std::string& host, std::vector<std::string>* rest);

}  // namespace dos_host
