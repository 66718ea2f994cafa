#pragma once
#include <cstdio>
#include <functional>
#include <string>

#include "pdefine/console.h"

// Opens a definition file by the name the user typed (".pd" appended), with
// an fopen mode; null when it cannot be opened.
using Pd_Opener = std::function<FILE*(const std::string& name, const char* mode)>;

// Exit status after a failed write (-1 for DOS).
constexpr int PD_EXIT_WRITE_FAILED = 255;

// The whole dialogue: choose a file, the four parts, write or leave.
// Returns the program's exit status.
int Pd_Run(Pd_Console& c, const Pd_Opener& open);
