#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/dos/dos_file_id.h"

// Directory changes that are on the device when they return, and deletions
// that act only on what was read. Each returns 0 or a DOS error number.

// Makes a directory and fsyncs its parent; when the fsync fails the new
// directory is removed again. *made gets the new directory's identity (for
// Dos_RmDirIfSame).
int Dos_MkDirDurable(const char* dos_path, Dos_FileId* made = nullptr);
// fsyncs a directory (after its entries, date or attributes were set).
int Dos_SyncDir(const char* dos_path);

// A file as it was when it was read: its identity and what a change to it
// moves (size, modification and change time, to the nanosecond).
struct Dos_FileStamp {
  Dos_FileId id;
  int64_t size = 0;
  int64_t mtime_sec = 0, ctime_sec = 0;
  uint32_t mtime_nsec = 0, ctime_nsec = 0;
};
int Dos_GetFileStamp(const char* dos_path, Dos_FileStamp* stamp);
// The stamp of an open stream, taken before reading it; the host name is
// left empty (and then not checked).
int Dos_GetStreamStamp(FILE* stream, Dos_FileStamp* stamp);

// The first check that did not hold.
enum class Dos_Change {
  kNone,
  kGone,      // no file under the name
  kIdentity,  // another file (or a directory) under the name
  kSize,
  kMtime,
  kCtime,     // rewritten with the date put back, attributes, links
  kNotEmpty,  // a directory that has entries again
};
// Deletes the file only when it is still the stamped one, unchanged: 2 when
// it is gone, 5 when it changed or is read-only; *change tells which check
// failed. Between the check and the unlink there is no lock: a change made
// in that instant is not seen.
int Dos_DeleteIfUnchanged(const char* dos_path, const Dos_FileStamp& stamp,
                          Dos_Change* change = nullptr);
// Removes the empty directory only when it is still the one of `id`: 2 when
// it is gone, 5 when it is another one or not empty, 16 when it is a
// current directory.
int Dos_RmDirIfSame(const char* dos_path, const Dos_FileId& id, Dos_Change* change = nullptr);
