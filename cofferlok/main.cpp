// cofferlok: moves files and directory trees into password-protected containers.
#include <cstdio>
#include <string>
#include <vector>

#include "cofferlok/cli_args.h"
#include "cofferlok/cli_verbs.h"
#include "cofferlok/cli_view.h"
#include "frame/startup.h"
#include "platform/dos/dos_program.h"
#include "platform/term/signals.h"

int main(int argc, char** argv) {
  Sig_ForbidCoreDumps();
  Cli_Command command;
  std::string error;
  // Cli_Parse returns true when it refuses the command line, so this branch is the failure path.
  if (Cli_Parse(std::vector<std::string>(argv + 1, argv + argc), &command, &error)) {
    fprintf(stderr, "cofferlok: %s\nUsage: %s\nTry 'cofferlok --help'.\n", error.c_str(),
            Cli_Usage(command.verb));
    return kExitUsage;
  }
  if (command.verb == Cli_Verb::kHelp) {
    fputs(Cli_Help().c_str(), stdout);
    return Cli_Stdout_Status(kExitDone, 0, true);
  }
  if (command.verb == Cli_Verb::kVersion) {
    printf("%s\n", Cli_Version());
    return Cli_Stdout_Status(kExitDone, 0, true);
  }

  std::string dir;
  std::string message;
  // Help, version and usage errors have already returned, so they need no program directory. From
  // here on a failure ends the run.
  if (Dos_InitInProgramDir(&dir, &message) != 0) {
    fprintf(stderr, "cofferlok: %s\n", message.c_str());
    return kExitFailed;
  }
  bool full_screen = command.verb == Cli_Verb::kMenus || command.verb == Cli_Verb::kView;
  if (!full_screen) return Cli_Run(command, dir);
  Cli_Viewer viewer(command);
  // A bad container path is reported while the terminal is still in its normal state, before the
  // full screen starts.
  if (command.verb == Cli_Verb::kView && !viewer.Resolve(&message)) {
    fprintf(stderr, "cofferlok: %s\n", message.c_str());
    return kExitFailed;
  }

  // The lambdas capture by reference, and viewer itself refers to command. All of them live in
  // main's frame, which outlasts this call.
  return Dos_RunFullScreen("cofferlok", [&](const char* prog_path) {
    if (command.verb == Cli_Verb::kView)
      return Cofferlok_Main(prog_path, [&viewer] { return viewer.Run(); });
    return Cofferlok_Main(prog_path);
  });
}
