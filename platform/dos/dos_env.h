#pragma once
#include <string>

// Environment as DOS programs see it. Names are matched as given, then in
// upper case. The SET and PATH lines of C:\AUTOEXEC.BAT, read when the layer
// is set up (Dos_InitFrom), come first; then the host environment. PATH is
// DOS_PATH when set, otherwise the one AUTOEXEC.BAT sets, otherwise the host
// PATH mapped through the drive table (directories on no drive left out).
bool Dos_GetEnv(const char* name, std::string* value);
std::string Dos_PathVariable();

// Takes the SET name=value and PATH lines of a batch file's text as the
// environment, in order, %name% expanded with what is set so far (%% is one
// %); replaces what an earlier call took. "SET name=" removes a variable.
void Dos_SetBatchEnv(const std::string& text);
// Reads C:\AUTOEXEC.BAT when it exists (nothing set when it does not).
void Dos_LoadAutoexecEnv();
