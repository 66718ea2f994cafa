/*
 * Refuses a directory whose deletion would take the whole system or the running program. Links are
 * resolved on both sides before the host paths are compared. The program's folder is worked out on
 * first use and kept, unless Protect_Set_Program_Folder replaces it.
 */
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/dos/dos_stream.h"
#include "protect/protect_run.h"

namespace {

std::string Canonical(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

std::string& Program_Folder() {
  static std::string folder = [] {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    // readlink writes no terminator, so the string is built from the returned length.
    std::string exe(buf, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return Canonical(slash == 0 ? "/" : exe.substr(0, slash));
  }();
  return folder;
}

bool Holds(const std::string& outer, const std::string& inner) {
  if (outer == "/") return true;
  // The slash test keeps to whole names: /opt/app holds /opt/app/bin but not /opt/apps.
  return inner == outer ||
         (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
          inner[outer.size()] == '/');
}

}  // namespace

const std::string& Protect_Program_Folder() {
  return Program_Folder();
}

void Protect_Set_Program_Folder(const std::string& host_dir) {
  Program_Folder() = Canonical(host_dir);
}

bool Protect_Allowed(Protect_Run& run, const char* dir_path) {
  std::string host;
  if (!Dos_ToHostPath(dir_path, &host)) return true;  // the walk fails on it anyway
  std::string real = Canonical(host);
  // A path that cannot be resolved is compared as it stands.
  if (real.empty()) real = host;
  const std::string& program = Program_Folder();
  // Deleting it would take the system, or the program doing the deleting.
  if (real == "/" || (!program.empty() && Holds(real, program))) {
    run.ctx.Print("Error: %s holds the whole system or this program; it cannot be protected.\n",
                  dir_path);
    return false;
  }
  return true;
}
