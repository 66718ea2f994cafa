#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

// Buffered binary streams opened by DOS path ("C:\\DIR\\FILE.EXT", relative
// paths against the layer's current drive and directory). mode as fopen:
// "rb", "wb", "r+b", "ab". No newline translation. On failure returns null
// and stores the DOS error number (2 file not found, 3 path not found,
// 4 too many open files, 5 access denied, 15 invalid drive).
FILE* Dos_FOpen(const char* dos_path, const char* mode, int* dos_error = nullptr);

// Host path of a DOS path (existing or to be created); false with the DOS
// error number when it cannot be mapped. For messages only: opening it by
// path could follow a link the layer never follows; open with Dos_FOpen.
bool Dos_ToHostPath(const char* dos_path, std::string* host, int* dos_error = nullptr);
// DOS path of a host path, through the drive table (upper-case 8.3 names).
bool Dos_FromHostPath(const std::string& host, std::string* dos);

// Sets up the drive table from DOS_DRIVES (default "C=/"), the programs'
// own directory (given as a host path; it gets a drive of its own from Z:
// down when it lies on no drive) and the current drive and directory from
// the working directory. 0 on success; otherwise a message for standard error.
int Dos_Init(const std::string& prog_host_dir, std::string* message);
