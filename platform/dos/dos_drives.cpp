/*
 * Builds the table that maps drive letters to host directories and answers queries about it.
 * Initialisation fills a separate state from the specification, adds a drive for the programs'
 * directory if none covers it, and cuts nested drives out of each other. Only then does it replace
 * the shared state, so a refused specification leaves the earlier drives in place. Old listings
 * and searches are dropped next, and current directories are set last, because finding them needs
 * the new table. A directory named later can still add a drive to the live table.
 */
#include "platform/dos/dos_drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos_env.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_stream.h"

namespace {

using namespace dos_host;

// realpath removes links, "." and "..", so two spellings of one directory become equal strings; a
// missing path fails.
bool Canonical(const std::string& path, std::string* out) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return false;
  *out = buf;
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True only strictly below outer. The slash test keeps "/data2" out of "/data", and "/" is handled
// apart because the character after it is a name, not a slash.
bool Inside(const std::string& inner, const std::string& outer) {
  if (outer == "/") return inner != "/";
  return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
         inner[outer.size()] == '/';
}

Fd OpenRoot(const std::string& dir) {
  // An O_PATH descriptor holds on to the directory itself and needs no read permission on it.
  return Fd(open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

std::string DriveName(int d) {
  return std::string(1, char('A' + d)) + ":";
}

// Sets the current directory of a drive from host components below its
// root; false when they have no DOS form (then the root stays current).
bool SetCwdFromHost(int d, const std::vector<std::string>& rest) {
  // Each host name is looked up in the listing of the directory above it to get its DOS name. A
  // name not listed, a file or an entry without a DOS name ends the walk before SetCwd is called.
  std::vector<std::string> dos;
  for (size_t i = 0; i < rest.size(); ++i) {
    int err = 0;
    auto list = ListDir(d, rest, i, &err);
    if (!list) return false;
    auto it = list->by_host.find(rest[i]);
    if (it == list->by_host.end()) return false;
    const DirEntry& e = list->entries[it->second];
    if (!e.is_dir || e.dos.empty()) return false;
    dos.push_back(e.dos);
  }
  if (DosOf(d, dos).size() >= kMaxPath) return false;
  return SetCwd(d, rest, dos) == 0;
}

// The last letter from Z: down that no drive has; -1 when all are taken.
int LastFreeLetter(const State& state) {
  int letter = kDriveCount - 1;
  while (letter >= 0 && state.drives[letter].exists) --letter;
  return letter;
}

bool OnDrive(const State& state, const std::string& dir) {
  for (const Drive& drv : state.drives)
    if (drv.exists && (drv.root == dir || Inside(dir, drv.root))) return true;
  return false;
}

// A drive inside another is cut out of the outer one, so no host file has
// two DOS names.
void Carve(State* state) {
  // The map is rebuilt from nothing, so this can run again whenever a drive is added.
  state->carved.clear();
  for (int a = 0; a < kDriveCount; ++a) {
    for (int b = 0; b < kDriveCount; ++b) {
      if (a == b || !state->drives[a].exists || !state->drives[b].exists) continue;
      const std::string& inner = state->drives[b].root;
      if (!Inside(inner, state->drives[a].root)) continue;
      // "/home/u" is filed as "u" under "/home", and "/home" as "home" under "/".
      size_t slash = inner.rfind('/');
      std::string parent = slash == 0 ? "/" : inner.substr(0, slash);
      state->carved[parent].push_back(inner.substr(slash + 1));
    }
  }
}

}  // namespace

int Dos_InitFrom(const char* drives_spec, const std::string& prog_host_dir,
                 const std::string& cwd_host, std::string* message) {
  // The flag is set before parsing, so it stays set even when the specification is refused.
  S().initialised = true;
  State fresh;
  fresh.initialised = true;
  const char* env_case = std::getenv("DOS_NAME_CASE");
  fresh.upper_case = env_case && (std::strcmp(env_case, "upper") == 0);
  // An empty specification counts as none.
  std::string drive_list = drives_spec && *drives_spec ? drives_spec : "C=/";
  auto fail = [&](const std::string& text) {
    if (message) *message = "DOS_DRIVES: " + text;
    return 1;
  };
  size_t pos = 0;
  // With no further semicolon, end is the length and pos becomes one more, which ends the loop.
  // Empty items are skipped, so "C=/;" is valid.
  while (pos <= drive_list.size()) {
    size_t end = drive_list.find(';', pos);
    if (end == std::string::npos) end = drive_list.size();
    std::string item = drive_list.substr(pos, end - pos);
    pos = end + 1;
    if (item.empty()) continue;
    int letter = std::toupper(static_cast<unsigned char>(item[0]));
    // At least three characters are required, so the directory text taken below is never empty.
    if (item.size() < 3 || item[1] != '=' || letter < 'A' || letter > 'Z')
      return fail("\"" + item + "\" is not LETTER=DIRECTORY with a drive letter A to Z");
    int d = letter - 'A';
    if (fresh.drives[d].exists) return fail("drive " + DriveName(d) + " is given twice");
    std::string dir = item.substr(2);
    std::string canon;
    if (dir[0] != '/' || !Canonical(dir, &canon) || !IsDirectory(canon))
      return fail("drive " + DriveName(d) + " (" + dir + ") is no existing absolute directory");
    for (int o = 0; o < kDriveCount; ++o) {
      // Resolved paths are compared, so a link to a directory already mapped is refused too.
      // Nested directories pass and are left to Carve.
      if (fresh.drives[o].exists && fresh.drives[o].root == canon)
        return fail("drives " + DriveName(o) + " and " + DriveName(d) + " overlap: both are " +
                    canon);
    }
    fresh.drives[d].exists = true;
    fresh.drives[d].root = canon;
    fresh.drives[d].root_fd = OpenRoot(canon);
  }
  int count = 0;
  for (const Drive& drv : fresh.drives) count += drv.exists;
  // Reached by a specification such as ";", whose items are all empty.
  if (!count) return fail("no drive given");

  // The programs' own directory gets a drive when it lies on none.
  std::string prog;
  // With the default "C=/" each directory is already covered and no letter is used up.
  if (!prog_host_dir.empty() && Canonical(prog_host_dir, &prog) && !OnDrive(fresh, prog)) {
    int letter = LastFreeLetter(fresh);
    if (letter < 0) return fail("no free drive letter for the programs' directory " + prog);
    fresh.drives[letter].exists = true;
    fresh.drives[letter].root = prog;
    fresh.drives[letter].root_fd = OpenRoot(prog);
    fresh.prog_drive = letter;
  }
  // Comes after the programs' drive is added, since that drive may lie inside another or contain
  // one.
  Carve(&fresh);
  fresh.current = -1;
  // The lowest letter is current until the working directory below selects another.
  for (int d = 0; d < kDriveCount && fresh.current < 0; ++d)
    if (fresh.drives[d].exists) fresh.current = d;

  S() = std::move(fresh);
  InvalidateAll();
  ResetSearches();
  // Every drive starts at its root, which SetCwdFromHost relies on when it gives up.
  for (int d = 0; d < kDriveCount; ++d)
    if (S().drives[d].exists) SetCwd(d, {}, {});

  std::string cwd;
  if (!cwd_host.empty() && Canonical(cwd_host, &cwd)) {
    std::vector<std::string> rest;
    int d = DriveOfHost(cwd, &rest);
    if (d >= 0) {
      // The drive is selected even if the directory has no DOS form; then its root is current.
      S().current = d;
      SetCwdFromHost(d, rest);
    }
  }
  // The DOS machine's environment comes with its drives.
  Dos_LoadAutoexecEnv();
  if (message) message->clear();
  return 0;
}

int Dos_Init(const std::string& prog_host_dir, std::string* message) {
  char buf[PATH_MAX];
  // If getcwd fails, the empty string makes Dos_InitFrom keep the first drive at its root.
  std::string cwd = getcwd(buf, sizeof buf) ? buf : "";
  return Dos_InitFrom(std::getenv("DOS_DRIVES"), prog_host_dir, cwd, message);
}

int Dos_DriveForHost(const std::string& host_dir, std::string* message) {
  EnsureInit();
  std::string dir;
  if (host_dir.empty() || host_dir[0] != '/' || !Canonical(host_dir, &dir) || !IsDirectory(dir)) {
    if (message) *message = host_dir + " is no existing absolute directory";
    return -1;
  }
  std::vector<std::string> rest;
  int d = DriveOfHost(dir, &rest);
  // A drive added by an earlier call is found here, so asking again for the same directory takes
  // no second letter.
  if (d >= 0) return d;
  int letter = LastFreeLetter(S());
  if (letter < 0) {
    if (message) *message = "no free drive letter for " + dir;
    return -1;
  }
  Drive& drv = S().drives[letter];
  drv.exists = true;
  drv.root = dir;
  drv.root_fd = OpenRoot(dir);
  // Drives already inside the new one are cut out of it; listings made
  // before may have shown them.
  Carve(&S());
  InvalidateAll();
  SetCwd(letter, {}, {});
  return letter;
}

int Dos_SelectDisk(int drive) {
  EnsureInit();
  // A number without a drive is ignored and the return value is the same, so a caller learns the
  // outcome from Dos_GetDisk.
  if (drive >= 0 && drive < kDriveCount && S().drives[drive].exists) S().current = drive;
  return kDriveCount;
}

int Dos_GetDisk() {
  EnsureInit();
  return S().current;
}

bool Dos_DriveExists(int drive) {
  EnsureInit();
  return drive >= 0 && drive < kDriveCount && S().drives[drive].exists;
}

std::string Dos_DriveRoot(int drive) {
  return Dos_DriveExists(drive) ? S().drives[drive].root : std::string();
}

int Dos_ProgDrive() {
  return S().prog_drive;
}
