#include "print/printer_setup_inf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos_durable.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_stream.h"
#include "platform/dos/dos_stream_io.h"
#include "platform/dos/dos_temp_file.h"
#include "print/printer_inf.h"

namespace {

constexpr const char* kInfName = "PRINTER.INF";
// One byte more than an image, so that a longer file is seen as such.
constexpr size_t kReadCap = PRN_INF_SIZE + 1;

constexpr int kErrAccess = 5;
constexpr int kErrWriteProtected = 19;  // a read-only file system
constexpr int kErrWriteFault = 29;

std::string Prog_Inf(const char* prog_dir) {
  return std::string(prog_dir) + kInfName;
}

std::string Config_Inf() {
  std::string dir = PRN_Inf_ConfigDir();
  return dir.empty() ? dir : dir + "/" + kInfName;
}

size_t Read_Host(const std::string& path, uint8_t* buf, bool* found) {
  *found = false;
  if (path.empty()) return 0;
  // O_NOFOLLOW refuses a symbolic link as the last part of the path, and the fstat check turns
  // away folders and devices. Either counts as not found.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return 0;
  }
  *found = true;
  size_t got = 0;
  // read may deliver less than asked, so it is repeated until end of file or 517 bytes. A 517th
  // byte makes PRN_Inf_Parse refuse the record.
  while (got < kReadCap) {
    ssize_t n = read(fd, buf + got, kReadCap - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  return got;
}

size_t Read_Dos(const std::string& path, uint8_t* buf, bool* found) {
  FILE* f = Dos_FOpen(path.c_str(), "rb");
  *found = f != nullptr;
  if (!f) return 0;
  size_t got = Dos_FRead(buf, kReadCap, f);
  Dos_FClose(f);
  return got;
}

// The folder a choice names still exists (an empty one too).
bool Folder_Exists(const char* pd_dir) {
  std::string pattern = std::string(pd_dir) + "*.*";
  Dos_FindRec rec;
  // Attribute 0x10 lets subfolders match as well. Error 18 means no more files: the folder was
  // reached but holds no match. Other errors count as missing.
  int err = Dos_FindFirst(pattern.c_str(), 0x10, &rec);
  if (err == 0) Dos_FindClose(&rec);
  return err == 0 || err == 18;
}

bool Host_Exists(const std::string& path) {
  struct stat st;
  return !path.empty() && lstat(path.c_str(), &st) == 0;
}

bool Prog_Dir_Writable(const char* prog_dir) {
  std::string host;
  if (!Dos_ToHostPath(prog_dir, &host)) return false;
  return faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) == 0;
}

// *refused: the folder takes no new file (read-only, no right to write).
int Save_Dos(const std::string& target, const uint8_t* image, bool* refused) {
  Dos_FileStamp before;
  bool replace = Dos_GetFileStamp(target.c_str(), &before) == 0;
  Dos_TempFile temp;
  int err = temp.Create(target.c_str());
  *refused = err == kErrAccess || err == kErrWriteProtected;
  if (err) return err;
  err = temp.Write(image, PRN_INF_SIZE);
  if (err) return err;
  return temp.Commit(replace ? &before.id : nullptr, [image](FILE* on_disk) {
    uint8_t back[kReadCap];
    size_t n = std::fread(back, 1, sizeof back, on_disk);
    return n == PRN_INF_SIZE && std::memcmp(back, image, PRN_INF_SIZE) == 0;
  });
}

int Make_Dirs(const std::string& dir) {
  // Makes each parent in turn: "/a/b" gives "/a" at 2 and "/a/b" at 4. Starting at 1 skips the
  // root slash.
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at < dir.size() && dir[at] != '/') continue;
    std::string part = dir.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return kErrAccess;
  }
  return 0;
}

bool Write_All(int fd, const uint8_t* data, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Temporary beside the target, fsync, rename over it, fsync the folder.
int Save_Host(const std::string& dir, const uint8_t* image) {
  if (dir.empty()) return kErrAccess;
  if (Make_Dirs(dir)) return kErrAccess;
  int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return kErrAccess;
  std::string temp = dir + "/.PRINTER.INF.XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    close(dir_fd);
    return kErrAccess;
  }
  bool ok = Write_All(fd, image, PRN_INF_SIZE) && fsync(fd) == 0;
  // close stands first in the expression so that the descriptor is released even when the write
  // failed.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), (dir + "/" + kInfName).c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  ok = ok && fsync(dir_fd) == 0;
  close(dir_fd);
  return ok ? 0 : kErrWriteFault;
}

}  // namespace

std::string PRN_Inf_ConfigDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/cofferlok";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/cofferlok";
  return {};
}

bool PRN_Inf_Load(const char* prog_dir, char* pd_dir, char* pd_name) {
  uint8_t buf[kReadCap];
  bool found = false;
  size_t got = Read_Host(Config_Inf(), buf, &found);
  // The program's file is read only when the configuration file is not found. A damaged
  // configuration file ends the load instead of falling back.
  if (!found) got = Read_Dos(Prog_Inf(prog_dir), buf, &found);
  if (!found) return false;
  // Parsed into locals because the record may be sound while its folder is gone, and the caller's
  // buffers must then stay unchanged.
  char dir[PRN_INF_DIR_SIZE], name[PRN_INF_NAME_SIZE];
  if (!PRN_Inf_Parse(buf, got, dir, name) || !Folder_Exists(dir)) return false;
  std::memcpy(pd_dir, dir, sizeof dir);
  std::memcpy(pd_name, name, sizeof name);
  return true;
}

int PRN_Inf_Save(const char* prog_dir, const char* pd_dir, const char* pd_name) {
  uint8_t image[PRN_INF_SIZE];
  PRN_Inf_Image(pd_dir, pd_name, image);
  // Saved where the next start will read it first.
  if (!Host_Exists(Config_Inf()) && Prog_Dir_Writable(prog_dir)) {
    bool refused = false;
    int err = Save_Dos(Prog_Inf(prog_dir), image, &refused);
    // Only a denied creation moves on to the configuration folder; success or any other error is
    // returned here.
    if (!refused) return err;
  }
  return Save_Host(PRN_Inf_ConfigDir(), image);
}
