// The tests' private CUPS server for scripts: starts it, prints
//   CUPS_SERVER=127.0.0.1:PORT
//   CUPS_QUEUE=testq
//   CUPS_OUTPUT=<the queue's device file>
//   CUPS_JOBS=<folder with each job's bytes under its number>
// on standard output, then runs until standard input ends or a signal comes,
// and stops it. It ends with the script that started it.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "tests/support/cups_server.h"

int main() {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGHUP);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  CupsServer server;
  std::string why;
  if (!server.Start(&why)) {
    std::fprintf(stderr, "cups_test_server: %s\n", why.c_str());
    return 1;
  }
  std::printf("CUPS_SERVER=%s\nCUPS_QUEUE=%s\nCUPS_OUTPUT=%s\nCUPS_JOBS=%s\n",
              server.host().c_str(), CupsServer::kQueue, server.OutputPath().c_str(),
              server.JobsDir().c_str());
  std::fflush(stdout);
  // Standard input ending counts as a stop too.
  std::thread([] {
    char c;
    while (read(0, &c, 1) > 0) {
    }
    kill(getpid(), SIGTERM);
  }).detach();
  int sig;
  sigwait(&stop, &sig);
  return 0;
}
