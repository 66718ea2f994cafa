#pragma once
// The layer's file calls, each one a point where a test can inject a fault
// (dos_faults.h). Same results and errno as the system calls they wrap.
#include <sys/types.h>

#include <cstdio>

#include "platform/dos/dos_faults.h"

namespace dos_host {

extern bool g_watch_calls;
bool FaultSlow(Dos_Call kind, int fd);
// True (errno set) when this call is to fail; `fd` is the descriptor an
// fsync acts on, for a watcher (Dos_WatchCalls).
inline bool Fault(Dos_Call kind, int fd = -1) {
  if (!g_watch_calls) [[likely]]
    return false;
  return FaultSlow(kind, fd);
}
// Streams that had an injected read or write fault: their flush and close
// fail too, as a stream's error flag would make them.
void MarkFailed(FILE* stream);
// The errno of the stream's injected fault, 0 when it had none.
int FailedWith(FILE* stream);
void ForgetFailed(FILE* stream);

int SysOpenAt(int dir_fd, const char* name, int flags, mode_t mode = 0);
ssize_t SysPread(int fd, void* buf, size_t n, off_t at);
// Writes all n bytes (short writes continued); 0 or -1 with errno.
int SysWriteAll(int fd, const void* buf, size_t n);
int SysFsync(int fd);
// renameat2 with its flags; RENAME_NOREPLACE falls back to a check and
// renameat where the file system cannot do it.
int SysRename(int from_dir, const char* from, int to_dir, const char* to, unsigned flags);
int SysLinkAt(int from_dir, const char* from, int to_dir, const char* to, int flags);
int SysUnlinkAt(int dir_fd, const char* name, int flags);
int SysMkdirAt(int dir_fd, const char* name, mode_t mode);

}  // namespace dos_host
