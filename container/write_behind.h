#pragma once
// Starts the device writing a file's bytes while later ones are still being
// made, so the fsync at the end finds little left to do and no more than a
// few windows of dirty pages pile up. Only a hint: every error is left to
// that fsync, which still makes the file durable.
#include <sys/types.h>

#include <cstdio>

class CFS_Write_Behind {
 public:
  // For stream's descriptor; a stream without one (fileno -1) is left alone.
  void Attach(FILE* stream);
  // For a descriptor written directly, from offset `at` on.
  void Attach_Fd(int fd, off_t at);
  // Call after writing: bytes before `pos` that the stream (if any) has
  // handed to the kernel are sent on, a window at a time; all but the
  // last few windows sent are waited for.
  void Wrote(off_t pos);

 private:
  FILE* stream_ = nullptr;
  int fd_ = -1;
  off_t sent_ = 0;    // everything before it has been sent on
  off_t waited_ = 0;  // everything before it has been written
};
