#pragma once
// The verbs of the command line; each returns the exit status.
#include <string>

#include "cofferlok/cli_args.h"
#include "cofferlok/cli_io.h"

int Cli_Protect(const Cli_Command& command, Cli_User_Io& cli, const std::string& prog_host_dir);
int Cli_Unprotect(const Cli_Command& command, Cli_User_Io& cli);
int Cli_List(const Cli_Command& command, Cli_User_Io& cli);
int Cli_Cat(const Cli_Command& command, Cli_User_Io& cli);
int Cli_Verify(const Cli_Command& command, Cli_User_Io& cli);
// print and print-tree: with the printer of --printer or of the menus' choice
// in PRINTER.INF (beside the program or in the user's configuration folder).
int Cli_Print(const Cli_Command& command, Cli_User_Io& cli, const std::string& prog_host_dir);
int Cli_Print_Tree(const Cli_Command& command, Cli_User_Io& cli, const std::string& prog_host_dir);

// Runs a verb (not kMenus, kHelp or kVersion) once the DOS layer is set up:
// signals caught, the container buffers allocated and released.
int Cli_Run(const Cli_Command& command, const std::string& prog_host_dir);
