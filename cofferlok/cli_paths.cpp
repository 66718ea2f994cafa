/*
 * Turns a host path typed on the command line into its DOS form. Both public functions make the
 * operand absolute, split off the last part, resolve the folder with realpath and let Check_Role
 * look at the last part by lstat, so that a symbolic link there is seen as a link instead of being
 * followed unnoticed. If the result lies on no drive, a folder is given one and the mapping is
 * tried a second time. Failures go through Fail, which puts the operand as typed in front of the
 * reason.
 */
#include "cofferlok/cli_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_host_leaf.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_stream.h"

namespace {

// The result passes through buf, so path and out may be the same string, as the kTargetDir case
// needs. On failure *out is untouched and errno still holds the reason for the caller's strerror.
bool Real(const std::string& path, std::string* out) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return false;
  *out = buf;
  return true;
}

// An empty name gives dir itself, which is how "/" survives being split into a parent and a leaf.
// The root case avoids "//name".
std::string Join(const std::string& dir, const std::string& name) {
  if (name.empty()) return dir;
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// Returns false in every case, so callers can fail with one return statement; error may be null.
bool Fail(std::string* error, const std::string& operand, const std::string& why) {
  if (error) *error = operand + ": " + why;
  return false;
}

// The operand from the root: relative ones from the working directory.
bool Absolute(const std::string& operand, std::string* path, std::string* error) {
  *path = operand;
  if (operand[0] == '/') return true;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return Fail(error, operand, "the working directory is gone");
  *path = Join(cwd, operand);
  return true;
}

// What the path names, checked for its role; an empty string when it fits.
std::string Check_Role(const std::string& host, Cli_Path_Role role) {
  struct stat st;
  bool exists = lstat(host.c_str(), &st) == 0;
  int err = errno;
  // A missing name passes only for kNewContainer and only with ENOENT; a folder that can't be
  // searched, for example, is still an error.
  if (!exists && (err != ENOENT || role != Cli_Path_Role::kNewContainer)) return strerror(err);
  if (!exists) return "";
  if (S_ISLNK(st.st_mode) && role != Cli_Path_Role::kTargetDir)
    return "is a symbolic link; DOS sees only files and directories";
  if (role == Cli_Path_Role::kTargetDir) {
    // lstat described the link; stat replaces st with what the link leads to, and fails here on a
    // dangling one.
    if (stat(host.c_str(), &st) != 0) return strerror(errno);
    return S_ISDIR(st.st_mode) ? "" : "is no directory";
  }
  if (role == Cli_Path_Role::kSource)
    return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) ? "" : "is no file or directory";
  return S_ISREG(st.st_mode) ? "" : "is no file";
}

}  // namespace

bool Cli_New_Container_Path(const std::string& operand, std::string* dos_dir, std::string* leaf,
                            std::string* error) {
  std::string path;
  if (!Absolute(operand, &path, error)) return false;
  size_t slash = path.rfind('/');
  std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  // A trailing slash is not stripped here, unlike in Cli_Dos_Path: "dir/" leaves an empty name for
  // the leaf check.
  std::string name = path.substr(slash + 1);
  if (!Dos_HostLeafValid(name.c_str())) return Fail(error, operand, "is no file name");
  std::string real_parent;
  if (!Real(parent, &real_parent)) return Fail(error, operand, strerror(errno));
  std::string why = Check_Role(Join(real_parent, name), Cli_Path_Role::kNewContainer);
  if (!why.empty()) return Fail(error, operand, why);
  std::string folder;
  if (!Dos_FromHostPath(real_parent, &folder)) {
    std::string message;
    if (Dos_DriveForHost(real_parent, &message) < 0) return Fail(error, operand, message);
    if (!Dos_FromHostPath(real_parent, &folder))
      return Fail(error, operand, "has no DOS path (longer than 259 characters?)");
  }
  // Room for the DOS name the file will show under, and for the report's
  // name of it.
  size_t joined = folder.size() + (folder.back() == '\\' ? 0 : 1) + name.size();
  // The first test reserves a separator and 12 characters, an 8.3 name with its dot. The second
  // uses the real name: "D:\WORK" and "a.dat" take 7 + 1 + 5 = 13, while "D:\" already ends in a
  // separator and takes 3 + 0 + 5 = 8.
  if (folder.size() + 1 + 12 >= kPathSize || joined >= kPathSize)
    return Fail(error, operand, "its DOS folder and name pass 259 characters");
  *dos_dir = folder;
  *leaf = name;
  return true;
}

bool Cli_Dos_Path(const std::string& operand, Cli_Path_Role role, std::string* dos,
                  std::string* error) {
  std::string path;
  if (!Absolute(operand, &path, error)) return false;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  std::string leaf = path.substr(slash + 1);
  // "." and ".." name a directory by its place: the directory itself counts.
  if (leaf == "." || leaf == ".." || leaf.empty()) {
    // Splitting "/data/a/.." as text would give the leaf "..", so it is resolved first: "/data",
    // then parent "/" and leaf "data". For "/" the leaf stays empty and Join gives "/" back.
    std::string real;
    if (!Real(path, &real)) return Fail(error, operand, strerror(errno));
    slash = real.rfind('/');
    parent = slash == 0 ? "/" : real.substr(0, slash);
    leaf = real.substr(slash + 1);
  }
  std::string real_parent;
  if (!Real(parent, &real_parent)) return Fail(error, operand, strerror(errno));
  std::string host = Join(real_parent, leaf);
  std::string why = Check_Role(host, role);
  if (!why.empty()) return Fail(error, operand, why);
  if (role == Cli_Path_Role::kTargetDir) {
    if (!Real(host, &host)) return Fail(error, operand, strerror(errno));
    slash = host.rfind('/');
    real_parent = slash == 0 ? "/" : host.substr(0, slash);
  }
  if (Dos_FromHostPath(host, dos)) return true;
  // On no drive: the folder holding it gets one, a target directory one of
  // its own. A folder between them could be renamed in the DOS view by
  // names coming and going beside it (aliases follow the names).
  std::string folder = host == "/" || role == Cli_Path_Role::kTargetDir ? host : real_parent;
  std::string on_drive;
  if (!Dos_FromHostPath(folder, &on_drive)) {
    std::string message;
    if (Dos_DriveForHost(folder, &message) < 0) return Fail(error, operand, message);
    if (Dos_FromHostPath(host, dos)) return true;
  }
  return Fail(error, operand, "has no DOS path (longer than 259 characters?)");
}
