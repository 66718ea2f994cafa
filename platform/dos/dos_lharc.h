#pragma once
#include <string>
#include <vector>

// The LHARC stand-in of Dos_Exec: "x ARCHIVE" (or "e"; switches such as
// /m+ are taken and change nothing) unpacks every member into the current
// directory without questions, overwriting files of the same names.
// libarchive decodes the archive (dos_lzh_reader.h); every byte goes to
// disk through the layer, beneath the drive and never through a link: each
// file is a temporary beside its target, fsynced, read back and renamed into
// place, its directory fsynced, with an ordinary mode (0666 less the umask)
// and no owner, mode or attribute from the archive; directories are made
// durably.
//
// 0 with *exit_code as LHARC's: 0 done; 1 some files may be defective (a
// member that does not decode whole, of its size and CRC, is not put in
// place, and the others are still unpacked); 2 an error (the archive cannot
// be opened, a file or directory cannot be made or written: unpacking stops
// there). When nothing was put in place after an error, the directories the
// run made are removed again. 11 (nothing unpacked) when the archive is
// refused (Dos_LzhReader::Open), 8 without memory.
int Dos_Lharc(const std::vector<std::string>& args, int* exit_code);
