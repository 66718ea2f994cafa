/*
 * Reads and sets a file's modification time as packed DOS date and time words. The stream calls
 * flush first, then pass their descriptor to the Fd calls, which do the work.
 */
#include "platform/dos/dos_file_time.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_time.h"

int Dos_GetFileTimeFd(int fd, uint16_t* date, uint16_t* time) {
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return dos_host::Fail(kDosInvalidHandle);
  Dos_PackTime(st.st_mtime, date, time);
  return 0;
}

int Dos_SetFileTimeFd(int fd, uint16_t date, uint16_t time) {
  time_t when = Dos_UnpackTime(date, time);
  // Tested before the descriptor, so a bad date gives kDosInvalidFunction even when fd is bad too.
  if (when == -1) return dos_host::Fail(kDosInvalidFunction);
  struct timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time as it is; the tv_sec beside it is ignored.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = when;
  times[1].tv_nsec = 0;
  if (fd < 0) return dos_host::Fail(kDosInvalidHandle);
  if (futimens(fd, times) != 0) return dos_host::Fail(dos_host::FromErrno(errno));
  return 0;
}

int Dos_GetFileTime(FILE* stream, uint16_t* date, uint16_t* time) {
  if (!stream) return dos_host::Fail(kDosInvalidHandle);
  // Writes out pending data so that the time read already reflects it.
  std::fflush(stream);
  return Dos_GetFileTimeFd(fileno(stream), date, time);
}

int Dos_SetFileTime(FILE* stream, uint16_t date, uint16_t time) {
  if (!stream) return dos_host::Fail(kDosInvalidHandle);
  // Buffered data written later would move the date again.
  if (std::fflush(stream) != 0) return dos_host::Fail(kDosWriteFault);
  return Dos_SetFileTimeFd(fileno(stream), date, time);
}
