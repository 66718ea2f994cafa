#pragma once
#include "pdefine/console.h"
#include "print/printer_def.h"

// The four parts of the dialogue. Each clears the screen, asks its questions
// with the current values as defaults and repeats until the user continues.
void Pd_AskMiscellany(Pd_Console& c, PRN_Def* def);
void Pd_AskControlStrings(Pd_Console& c, PRN_Def* def);
void Pd_AskHeadPositioning(Pd_Console& c, PRN_Def* def);
void Pd_AskFonts(Pd_Console& c, PRN_Def* def);

// The movement strategy question alone: a digit 0..3, Enter keeps it.
void Pd_AskStrategy(Pd_Console& c, PRN_Def* def);
