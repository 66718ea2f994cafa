#pragma once
#include "pdefine/console.h"
#include "print/printer_def.h"

// Edits a control string as comma-separated two-digit hex codes, at most
// capacity codes (1..9). Esc on an empty code takes the next key's own code.
void Pd_EditCtl(Pd_Console& c, PRN_Ctl_Str* str, int capacity);
