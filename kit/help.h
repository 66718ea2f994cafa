#pragma once
#include "kit/window.h"

// The help facility: shows a topic of a help file in a window until the user
// leaves it. Returns nonzero when it was shown; 0 (kit error set) when the file
// or topic is missing or unreadable.
int HL_Show(const char* help_file, const char* topic, const Win_Loc* loc, void* state, int option);
