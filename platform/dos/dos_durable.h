#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

// The same of an open descriptor.
int Dos_GetFdStamp(int fd, Dos_FileStamp* stamp);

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

// Where a directory was found: its drive, its host names below the drive's
// root and its identity. Work on it later finds it by these, never by its
// DOS names again: an alias moves on as names of its folder come and go.
struct Dos_DirRef {
  int drive = -1;
  std::vector<std::string> host;
  Dos_FileId id;
};
// The directory a DOS path names now.
int Dos_GetDirRef(const char* dos_path, Dos_DirRef* ref);

// What an entry of a directory is on the host. DOS shows files and
// directories only; the rest is never followed, stored or deleted.
enum class Dos_HostType { kFile, kDir, kLink, kFifo, kSocket, kDevice };
struct Dos_HostEntry {
  std::string name;      // host name
  std::string dos_name;  // the name DOS lists it under now; empty when DOS does not show it
  Dos_HostType type = Dos_HostType::kFile;
};

// A file DOS shows in a held directory, as one statx relative to the
// descriptor (never through a link) found it: the stamp a later read and
// deletion are checked against, and what its search record would say.
struct Dos_HeldFile {
  std::string dos_name;
  Dos_FileStamp stamp;  // id.host_name is its host name
  bool read_only = false;
  uint16_t date = 0, time = 0;
};

// A directory held open for work on many of its entries: opened from its
// Dos_DirRef beneath the drive's root, never through a link, and checked
// by device and inode. Its entries are acted on by host name relative to
// the descriptor, so a deletion neither reads the directory again nor
// resolves a name, and acts nowhere else when the path is changed meanwhile.
class Dos_HeldDir {
 public:
  Dos_HeldDir() = default;
  ~Dos_HeldDir();
  Dos_HeldDir(const Dos_HeldDir&) = delete;
  Dos_HeldDir& operator=(const Dos_HeldDir&) = delete;

  // 0; 2 when nothing is there now (*change kGone), 5 when another
  // directory or a file is (kIdentity); others for the disk.
  int Open(const Dos_DirRef& ref, Dos_Change* change = nullptr);
  // Deletes the entry stamp.id.host_name only while it is the stamped file,
  // unchanged; results as Dos_DeleteIfUnchanged.
  int DeleteIfUnchanged(const Dos_FileStamp& stamp, Dos_Change* change = nullptr);
  // DeleteIfUnchanged for each stamp, its result and change in (*errors)[i]
  // and (*changes)[i]. Many files are deleted by several threads at once,
  // each still checked right before its unlink; the layer's last error is
  // that of the last one that failed. 0 (the results say the rest).
  int DeleteEachIfUnchanged(const std::vector<const Dos_FileStamp*>& stamps,
                            std::vector<int>* errors, std::vector<Dos_Change>* changes);
  // Every entry as it is now, in directory order, from one read.
  int List(std::vector<Dos_HostEntry>* entries);
  // The regular files a search of *.* finds, in its order, each stamped.
  // The listing is asked through the descriptor, never by the path, so it
  // is of this very directory even when another one took its name.
  int Files(std::vector<Dos_HeldFile>* files);
  // The stamp of the regular file `host_name`: 2 when it is gone or no
  // regular file.
  int Stamp(const std::string& host_name, Dos_HeldFile* file);
  // Opens the stamped file for reading by its host name relative to the
  // descriptor, never through a link, and reads its DOS attributes through
  // the open descriptor. Whether it is still the stamped file is for the
  // caller's check after the read (Dos_GetFdStamp of *fd, which the
  // stream owns and closes). Null and *dos_error.
  FILE* OpenRead(const Dos_HeldFile& file, uint8_t* attrib, int* fd, int* dos_error);
  // Makes the directory `leaf` in it, exclusively (5 when that very name is
  // there), not yet durable: the caller fsyncs this directory after its
  // last entry.
  int MkDir(const char* leaf);
  // The descriptor (-1 when closed), and its host path for the layer.
  int Descriptor() const { return fd_; }
  std::string HostPath() const;
  void Close();

 private:
  int fd_ = -1;
  int drive_ = -1;
  std::vector<std::string> host_;
  Dos_FileId id_;
  bool changed_ = false;  // entries went: the layer's listing is stale
};

// Removes the empty directory of `ref` only while it is the one found, by
// its host names; results as Dos_RmDirIfSame.
int Dos_RmDirRef(const Dos_DirRef& ref, Dos_Change* change = nullptr);
