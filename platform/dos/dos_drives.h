#pragma once
#include <string>

// The drive table: letters A..Z mapped onto host directories (DOS_DRIVES,
// "C=/;D=/media/usb"). Drive numbers count from 0 for A:.

// Sets the layer up from explicit values (Dos_Init reads them from the
// environment and the working directory). drives_spec null means "C=/".
// Replaces every earlier state: drives, current directories, open searches.
int Dos_InitFrom(const char* drives_spec, const std::string& prog_host_dir,
                 const std::string& cwd_host, std::string* message);

// The drive a host directory lies on. A directory on no drive gets one of
// its own, the last free letter from Z: down, as the programs' directory
// does (the command line's paths). The drive number, or -1 with a message.
int Dos_DriveForHost(const std::string& host_dir, std::string* message);

// Select disk (INT 21h 0Eh): makes drive current when it exists; returns the
// number of drive letters (26).
int Dos_SelectDisk(int drive);
// Current disk (INT 21h 19h).
int Dos_GetDisk();
bool Dos_DriveExists(int drive);
// Host directory of a drive ("" when the drive does not exist).
std::string Dos_DriveRoot(int drive);
// Drive given to the programs' own directory, or -1 when it lies on a drive.
int Dos_ProgDrive();
