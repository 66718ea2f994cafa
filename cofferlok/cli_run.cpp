/*
 * Runs one verb between a common setup and teardown: signals are caught before anything is
 * allocated, the verb's status is then combined with any write error of the output, and the
 * buffers are released last.
 */
#include <cstdio>

#include "cofferlok/cli_verbs.h"
#include "frame/menu_buffers.h"

int Cli_Run(const Cli_Command& command, const std::string& prog_host_dir) {
  Cli_Catch_Signals();
  if (!Menu_Buffers_Alloc()) {
    fprintf(stderr, "cofferlok: out of memory\n");
    return kExitFailed;
  }
  // Stays as the result for a verb the switch does not handle.
  int status = kExitUsage;
  {
    // The inner scope destroys cli before Menu_Buffers_Release.
    Cli_User_Io cli(command);
    switch (command.verb) {
      case Cli_Verb::kProtect:
        status = Cli_Protect(command, cli, prog_host_dir);
        break;
      case Cli_Verb::kUnprotect:
        status = Cli_Unprotect(command, cli);
        break;
      case Cli_Verb::kList:
        status = Cli_List(command, cli);
        break;
      case Cli_Verb::kCat:
        status = Cli_Cat(command, cli);
        break;
      case Cli_Verb::kVerify:
        status = Cli_Verify(command, cli);
        break;
      case Cli_Verb::kPrint:
        status = Cli_Print(command, cli, prog_host_dir);
        break;
      case Cli_Verb::kPrintTree:
        status = Cli_Print_Tree(command, cli, prog_host_dir);
        break;
      default:
        break;
    }
    cli.Finish();
    status = Cli_Stdout_Status(status, cli.out.Write_Error(), true);
  }
  Menu_Buffers_Release();
  return status;
}
