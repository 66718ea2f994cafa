#include "installer/drive_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_drives.h"

namespace {

constexpr int kFloppyTries = 4;

// A floppy drive is ready when the folder behind it can be opened for reading.
bool Floppy_Ready(int drive) {
  if (!Dos_DriveExists(drive)) return false;
  std::string root = Dos_DriveRoot(drive);
  if (root.empty()) return false;
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

int Inst_Check_Drive(char letter, Form_MsgLine* msg) {
  unsigned char c = static_cast<unsigned char>(letter);
  if (!std::isalpha(c)) return 0;
  int drive = std::toupper(c) - 'A';
  if (drive <= 1) {
    for (int attempt = 0; attempt < kFloppyTries; ++attempt)
      if (Floppy_Ready(drive)) return 1;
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
