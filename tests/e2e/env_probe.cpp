// Prints the DOS environment a program of the suite sees at start, for the
// installer's walk: PATH and QUILLAN after AUTOEXEC.BAT was edited.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "platform/dos/dos_env.h"
#include "platform/dos/dos_stream.h"

int main() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string dir = n > 0 ? std::string(exe, static_cast<size_t>(n)) : "/";
  dir = dir.substr(0, dir.rfind('/') + 1);
  std::string message;
  if (Dos_Init(dir, &message) != 0) {
    fprintf(stderr, "env_probe: %s\n", message.c_str());
    return 1;
  }
  std::string quillan;
  Dos_GetEnv("QUILLAN", &quillan);
  printf("DOS PATH=%s\nDOS QUILLAN=%s\n", Dos_PathVariable().c_str(), quillan.c_str());
  return 0;
}
