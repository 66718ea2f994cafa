// cofferlok: moves files and directory trees into password-protected containers.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "cofferlok/cli_args.h"
#include "cofferlok/cli_verbs.h"
#include "cofferlok/cli_view.h"
#include "frame/startup.h"
#include "platform/bios/bios.h"
#include "platform/dos/dos_stream.h"
#include "platform/term/program_exit.h"
#include "platform/term/real_terminal.h"
#include "platform/term/signals.h"

namespace {

std::string Executable_Path() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace

int main(int argc, char** argv) {
  Sig_ForbidCoreDumps();
  Cli_Command command;
  std::string error;
  if (Cli_Parse(std::vector<std::string>(argv + 1, argv + argc), &command, &error)) {
    fprintf(stderr, "cofferlok: %s\nUsage: %s\nTry 'cofferlok --help'.\n", error.c_str(),
            Cli_Usage(command.verb));
    return kExitUsage;
  }
  if (command.verb == Cli_Verb::kHelp) {
    fputs(Cli_Help().c_str(), stdout);
    return kExitDone;
  }
  if (command.verb == Cli_Verb::kVersion) {
    printf("%s\n", Cli_Version());
    return kExitDone;
  }

  std::string exe = Executable_Path();
  std::string dir = exe.substr(0, exe.rfind('/') + 1);
  std::string message;
  if (Dos_Init(dir.empty() ? "/" : dir, &message) != 0) {
    fprintf(stderr, "cofferlok: %s\n", message.c_str());
    return kExitFailed;
  }
  bool full_screen = command.verb == Cli_Verb::kMenus || command.verb == Cli_Verb::kView;
  if (!full_screen) return Cli_Run(command, dir);
  Cli_Viewer viewer(command);
  if (command.verb == Cli_Verb::kView && !viewer.Resolve(&message)) {
    fprintf(stderr, "cofferlok: %s\n", message.c_str());
    return kExitFailed;
  }

  std::string prog_path;
  if (!Dos_FromHostPath(exe, &prog_path)) {
    fprintf(stderr, "cofferlok: cannot find the program's own directory on a drive\n");
    return 1;
  }

  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    fprintf(stderr, "cofferlok: needs a terminal (standard input and output)\n");
    return 1;
  }

  RealTerminal term;
  Bios_Attach(&term);
  Sig_InstallEmergencyRestore(RealTerminal_EmergencyRestore);
  int code = 0;
  try {
    if (command.verb == Cli_Verb::kView)
      code = Cofferlok_Main(prog_path.c_str(), [&viewer] { return viewer.Run(); });
    else
      code = Cofferlok_Main(prog_path.c_str());
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  Bios_Stop();
  return code & 0xFF;
}
