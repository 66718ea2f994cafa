#pragma once
// Entries of a DOS directory by their host names. A file or directory that
// comes back from a container keeps the name it had on the host
// ("Quarterly Report 2026.ods"), not the 8.3 name DOS shows for it, so these
// calls take the directory as a DOS path and the entry as a host name (a
// leaf). Every host path is still resolved beneath its drive, never through
// a link. Calls answer 0 or a DOS error number.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos_file_id.h"

// 1 to 255 bytes, no '/' and no NUL, not "." or "..": a name that stays in
// its directory.
bool Dos_HostLeafValid(const char* leaf);
// True when a directory whose DOS path is dos_dir_length bytes long can take
// a new entry: its DOS name, up to 12 characters, still makes a path DOS can
// hold (259 bytes and the NUL).
bool Dos_DirTakesLeaf(size_t dos_dir_length);
// The fewest characters the DOS name of a host name can have in any
// directory: its own name's when it is shown as itself, else its alias's
// with the number 1.
size_t Dos_LeastNameLength(const std::string& host_name);

enum class Dos_LeafKind {
  kNone,
  kFile,
  kDir,
  kOther,  // something DOS does not show: a link, a fifo, another drive's folder
};

struct Dos_LeafEntry {
  Dos_LeafKind kind = Dos_LeafKind::kNone;
  std::string dos_name;  // the name DOS lists it under (files and directories)
  uint8_t attrib = 0;
  Dos_FileId id;  // host_name: the entry's own name (for a twin, not the leaf)
};

// The name as DOS compares names (upper case, code page 437): two host names
// with the same key are one name to DOS. Empty when the name has no DOS form.
std::string Dos_HostNameKey(const std::string& host_name);
// The host name a new entry of a DOS name gets (lower case unless
// DOS_NAME_CASE=upper).
std::string Dos_NewHostName(const char* dos_name);

// What making `leaf` in the directory `dos_dir` would meet: an entry of that
// name, or else one whose name differs from it only in letter case (a twin
// DOS could not tell from it). kind kNone when there is none.
int Dos_FindHostLeaf(const char* dos_dir, const char* leaf, Dos_LeafEntry* found);
// Every entry of `dos_dir` in directory order, then those DOS does not show
// (kOther), read once.
int Dos_ListHostLeaves(const char* dos_dir, std::vector<Dos_LeafEntry>* entries);
// Makes the directory `leaf` in `dos_dir`, exclusively (5 when an entry of
// that very name is there, whatever it is), and fsyncs `dos_dir`; when that
// fsync fails the new directory is removed again.
int Dos_MkDirLeafDurable(const char* dos_dir, const char* leaf);
// Makes the directory `leaf` of `dos_dir` the current directory of its
// drive (3 when it is no directory DOS lists there).
int Dos_ChDirLeaf(const char* dos_dir, const char* leaf);
