#pragma once
#include <functional>

// Runs a full-screen program's body on the real terminal and gives the
// terminal back however the body ends (a ProgramExit included). Returns the
// body's exit code as one byte; 1, with "program: needs a terminal" on
// standard error, when standard input or output is not a terminal.
int Bios_RunOnTerminal(const char* program, const std::function<int()>& body);
