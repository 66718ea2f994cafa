#pragma once
#include <cstdio>
#include <string>

// The program's only way to files: names as the user typed them (a drive,
// a path, or a name in the current directory) go through the DOS layer.

// Sets the DOS layer up with the program's own directory; false with a
// message for standard error.
bool Pd_FilesInit(const std::string& prog_dir, std::string* message);
// Mode "wb" makes the file under the name as typed ("EPS.pd", not
// eps.pd), replacing the file of that name, of a name DOS cannot tell from
// it, or of the alias typed (which keeps its own name). The bytes go to a
// temporary beside it; the close puts it in place, fsynced and read back,
// only when every write went through, and fails otherwise, leaving the old
// file as it was. A read-only file, a directory or a link is never opened.
FILE* Pd_OpenFile(const std::string& name, const char* mode);
