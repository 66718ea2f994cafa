#pragma once
#include <string>

// Directories and file-system changes by DOS path. Each returns 0 or a DOS
// error number (see dos_errors.h).

// Change directory (INT 21h 3Bh): sets the current directory of the path's
// drive; the current drive stays. The process itself never changes directory.
int Dos_ChDir(const char* dos_path);
// Current directory of a drive (-1 the current drive) as a full DOS path,
// for example "C:\\DOS"; the root is "C:\\".
int Dos_GetCwd(int drive, std::string* dos_path);
int Dos_MkDir(const char* dos_path);
// Only empty directories that are no drive's current directory.
int Dos_RmDir(const char* dos_path);
// Deletes a regular file; read-only files and anything else are refused.
int Dos_Delete(const char* dos_path);
// Renames or moves a file within one drive; the target must not exist.
// Directories can be renamed in place.
int Dos_Rename(const char* old_path, const char* new_path);
// Full DOS path of a path (drive, current directory, "." and ".." applied).
int Dos_FullPath(const char* dos_path, std::string* full);

// Free space of a drive (INT 21h 36h; drive 0 = current, 1 = A:), with the
// 16-bit limits of DOS.
struct Dos_DiskFree {
  unsigned sectors_per_cluster;
  unsigned avail_clusters;
  unsigned bytes_per_sector;
  unsigned total_clusters;
};
int Dos_GetDiskFree(int drive, Dos_DiskFree* info);
