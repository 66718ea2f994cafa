/*
 * Finds the running executable through /proc/self/exe, then either starts the DOS layer in that
 * file's directory or runs a full-screen body with the file's DOS path.
 */
#include "platform/dos/dos_program.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "platform/bios/bios_session.h"
#include "platform/dos/dos_stream.h"

std::string Dos_ProgramHostFile() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

int Dos_InitInProgramDir(std::string* host_dir, std::string* message) {
  std::string exe = Dos_ProgramHostFile();
  *host_dir = exe.substr(0, exe.rfind('/') + 1);
  // "/opt/app/ED" leaves "/opt/app/"; an unknown program leaves an empty string, because npos + 1
  // wraps to 0, and "/" stands in.
  return Dos_Init(host_dir->empty() ? "/" : *host_dir, message);
}

int Dos_RunFullScreen(const char* program, const std::function<int(const char* prog_path)>& body) {
  std::string prog_path;
  if (!Dos_FromHostPath(Dos_ProgramHostFile(), &prog_path)) {
    fprintf(stderr, "%s: cannot find the program's own directory on a drive\n", program);
    return 1;
  }
  return Bios_RunOnTerminal(program, [&] { return body(prog_path.c_str()); });
}
