#pragma once
#include <cstdio>
#include <string>

// The program's only way to files: names as the user typed them (a drive,
// a path, or a name in the current directory) go through the DOS layer.

// Sets the DOS layer up with the program's own directory; false with a
// message for standard error.
bool Pd_FilesInit(const std::string& prog_dir, std::string* message);
FILE* Pd_OpenFile(const std::string& name, const char* mode);
