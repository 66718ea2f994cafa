#pragma once
#include <cstdio>

#include "installer/inst_services.h"

// The installer's logic on this machine.
Inst_Services Inst_HostServices();
// The restart, once the terminal is given back: DOS_RESTART_COMMAND when
// set, else a note on out that the new settings reach programs started from
// now on. Returns the exit status.
int Inst_Reboot(FILE* out);
