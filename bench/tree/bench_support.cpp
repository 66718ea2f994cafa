/*
 * Times an external find and deletes generated trees for the tree benchmarks, with both ends of a
 * measurement read from one monotonic clock.
 */
#include "bench/tree/bench_support.h"

#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>

extern char** environ;

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double TimeFind(const std::string& dir) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"find", dir.c_str(), "-type", "d", nullptr};
  double start = Now();
  pid_t pid = 0;
  int status = 0;
  // posix_spawnp reports failure through its return value, so no child exists to wait for unless
  // it gave 0.
  bool ok = posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
  if (ok) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return ok ? Now() - start : -1;
}

void RemoveTree(const std::string& root) {
  // FTW_DEPTH hands over a directory after its contents, so remove finds it empty. A nonzero
  // result from remove ends the walk there.
  nftw(
      root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); },
      32, FTW_DEPTH | FTW_PHYS);
}
