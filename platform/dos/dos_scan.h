#pragma once
#include <string>
#include <vector>

#include "platform/dos/dos_find.h"

// Reading a drive's directory tree fast: only directories, no stat per file,
// one open and one stat per directory. The walk does not cross into the
// kernel's pseudo file systems, skips directories it cannot read or whose
// DOS path would pass 260 bytes, and never enters a directory that is
// already on the path it came down (bind mounts).

struct Dos_ScanDir;

struct Dos_SubDir {
  char name[13];     // DOS name
  std::string host;  // host name in the parent
};

// Opens a directory by DOS path ("C:\\") as the top of a walk; null with a
// DOS error number when it cannot be read.
Dos_ScanDir* Dos_ScanOpen(const char* dos_path, int* dos_error);
// The subdirectories of an open directory, in directory order, with their
// DOS names. false when the directory cannot be read.
bool Dos_ScanList(Dos_ScanDir* dir, std::vector<Dos_SubDir>* subdirs);
// Opens a listed subdirectory and fills its search record (attribute, time,
// date, name); null when the walk must not go there.
Dos_ScanDir* Dos_ScanEnter(Dos_ScanDir* parent, const Dos_SubDir& sub, Dos_FindRec* rec);
void Dos_ScanClose(Dos_ScanDir* dir);
