#pragma once
#include "pdefine/console.h"

// Asks for y or n (either case); Enter takes the default. Echoes the answer.
bool Pd_AskYesNo(Pd_Console& c, bool default_yes);
// "Do you wish to continue?" on row 23, default yes; the row is cleared after.
bool Pd_AskContinue(Pd_Console& c);
