#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/dos/dos_find.h"

// The host identity of a found entry. A DOS name, an alias above all, can
// name another file later (LONGFI~1.TXT moves on when longfilename0.txt
// appears); an operation that acts on an entry chosen earlier passes the
// identity it found, and the call acts only while the name still stands for
// that same file. Otherwise it fails with 2 (file not found).
struct Dos_FileId {
  uint64_t dev = 0;
  uint64_t ino = 0;
  // Birth time where the file system keeps one (0 otherwise): a file made
  // later on a freed inode number is still another file.
  int64_t birth_sec = 0;
  uint32_t birth_nsec = 0;
  std::string host_name;  // its name in its host directory
};

// Identity of the entry a search record holds after Dos_FindFirst or
// Dos_FindNext returned 0 (until the next call on the record): 0, or 18 when
// the record holds no entry.
int Dos_FindId(const Dos_FindRec* rec, Dos_FileId* id);
// Identity of what a DOS path names now: 0 or a DOS error number.
int Dos_GetFileId(const char* dos_path, Dos_FileId* id);
// 0 when the path still names the file of `id`; 2 when it names another
// file or none; other DOS errors for the path itself.
int Dos_CheckFileId(const char* dos_path, const Dos_FileId& id);

// The acting calls with that check (see dos_dirs.h and dos_stream.h for the
// calls themselves).
int Dos_Delete(const char* dos_path, const Dos_FileId& id);
int Dos_Rename(const char* old_path, const Dos_FileId& id, const char* new_path);
FILE* Dos_FOpen(const char* dos_path, const char* mode, const Dos_FileId& id,
                int* dos_error = nullptr);
