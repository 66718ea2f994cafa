#pragma once
// Opening the container of a reading verb (its first operand).
#include "cofferlok/cli_args.h"
#include "cofferlok/cli_io.h"
#include "container/container_walk.h"

struct CFS_Container;
struct CFS_Open_Failure;

enum class Cli_Open_End { kOpened, kWrongPassword, kRefused, kInterrupted };

// Why it was not opened is on standard error by then, except a wrong
// password; with `why`, the opening's own lines are left out and why is
// told there instead, for the caller to say in one line.
CFS_Container* Cli_Open(const Cli_Command& command, Cli_User_Io& cli, Cli_Open_End* end,
                        CFS_Open_Failure* why = nullptr);
// The exit status of a container that was not opened.
int Cli_Open_Status(const Cli_Command& command, Cli_User_Io& cli, Cli_Open_End end);
// A walk that did not reach the body's end.
int Cli_Walk_Status(const Cli_Command& command, Cli_User_Io& cli, const CFS_Walker& walker);
