#pragma once
#include <functional>
#include <string>

// Start of the suite's programs: the DOS machine grows around the directory
// the running program lies in.

// The running program's file as the host names it; empty when unknown.
std::string Dos_ProgramHostFile();
// Dos_Init for the program's own directory, given back in *host_dir (with
// its trailing slash). 0 on success; otherwise a message for standard error.
int Dos_InitInProgramDir(std::string* host_dir, std::string* message);
// Runs a full-screen program on the real terminal (Bios_RunOnTerminal); the
// body gets the program's own DOS path. 1, with the reason on standard error
// after "program: ", when the program lies on no drive or has no terminal.
int Dos_RunFullScreen(const char* program, const std::function<int(const char* prog_path)>& body);
