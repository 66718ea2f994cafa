#pragma once
#include "installer/inst_services.h"

// The installer from its form to its end, on a terminal already attached.
// prog_path is the installer's own DOS path. Returns the exit status; sets
// *restart when the user asked for a restart (the caller carries it out once
// the terminal is given back).
int Inst_Main(const Inst_Services& services, const char* prog_path, bool* restart);
