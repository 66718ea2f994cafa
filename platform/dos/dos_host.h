#pragma once
// Inner workings shared by the files of the DOS layer (not for other folders).
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace dos_host {

constexpr int kDriveCount = 26;
constexpr size_t kMaxPath = 260;  // bytes with the NUL, as DOS

struct Drive {
  bool exists = false;
  std::string root;                   // host directory, canonical
  std::vector<std::string> cwd_host;  // current directory below root (host names)
  std::vector<std::string> cwd_dos;   // the same in DOS names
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
  dev_t dev = 0;
  ino_t ino = 0;
  struct timespec mtime = {}, ctime = {};
};
// The listing of a host directory (cached while the directory is unchanged).
std::shared_ptr<const DirList> ListDir(const std::string& host_dir, int* dos_error);
void Invalidate(const std::string& host_dir);
void InvalidateAll();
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
};
constexpr int kAllowPattern = 1;
constexpr int kTextOnly = 2;  // canonical DOS form only, host not consulted
// Resolves a DOS path; 0 or a DOS error number.
int Resolve(const char* dos_path, Resolved* out, int flags = 0);

std::string JoinHost(const std::string& dir, const std::string& name);
std::string HostOf(int drive, const std::vector<std::string>& host_comps);
std::string DosOf(int drive, const std::vector<std::string>& dos_comps);
// Name to create for a new DOS name (lower case unless DOS_NAME_CASE=upper).
std::string CreateName(const std::string& dos_name);
int FromErrno(int err);
int Fail(int dos_error);  // records the error, returns it
// Attribute of a host entry from its stat and name.
uint8_t HostAttrib(const std::string& host_path, const struct stat& st, const char* host_name);
bool IsReadOnly(const struct stat& st);
// Longest-prefix drive of a canonical host path; -1 when on no drive.
int DriveOfHost(const std::string& host, std::vector<std::string>* rest);

}  // namespace dos_host
