#pragma once
#include <string>

// Environment as DOS programs see it. Names are matched as given, then in
// upper case. PATH is DOS_PATH when set, otherwise the host PATH mapped
// through the drive table (directories on no drive are left out).
bool Dos_GetEnv(const char* name, std::string* value);
std::string Dos_PathVariable();
