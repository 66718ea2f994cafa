#include "installer/drive_check.h"

#include <cctype>

#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_disk_ready.h"

namespace {

constexpr int kFloppyTries = 4;

}  // namespace

int Inst_Check_Drive(char letter, Form_MsgLine* msg) {
  unsigned char c = static_cast<unsigned char>(letter);
  if (!std::isalpha(c)) return 0;
  int drive = std::toupper(c) - 'A';
  if (drive <= 1) {
    // A failed verify is followed by a disk reset, which the host has no
    // use for; the tries stay, as a slow floppy may answer on a later one.
    for (int attempt = 0; attempt < kFloppyTries; ++attempt)
      if (Dos_VerifyDisk(drive) == 0) return 1;
    Form_MsgShow(msg, "Please check your floppy drive and reenter the letter");
    return 0;
  }
  Dos_DiskFree free_space;
  if (Dos_GetDiskFree(drive + 1, &free_space) != 0) {
    Form_MsgShow(msg, "Enter a valid drive letter");
    return 0;
  }
  return 1;
}
