#include "platform/dos/dos_disk_ready.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/dos_host.h"

using namespace dos_host;

int Dos_VerifyDisk(int bios_drive) {
  EnsureInit();
  if (bios_drive < 0 || bios_drive > 1) return kBiosDiskNotReady;
  const Drive& drv = S().drives[bios_drive];
  if (!drv.exists || !drv.root_fd.ok()) return kBiosDiskNotReady;
  // Opened again by its name: a folder removed (a medium taken out) or put
  // back as another one is not the disk that was there.
  int fd = open(drv.root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return kBiosDiskNotReady;
  struct stat now, was;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return kBiosDiskNotReady;
  }
  bool ready = fstat(dirfd(dir), &now) == 0 && fstat(drv.root_fd.get(), &was) == 0 &&
               now.st_dev == was.st_dev && now.st_ino == was.st_ino;
  // The read of the sector: the folder's first entry (".").
  if (ready && !readdir(dir)) ready = false;
  closedir(dir);
  return ready ? 0 : kBiosDiskNotReady;
}
