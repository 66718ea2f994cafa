/*
 * Wraps the stdio calls so that a fault can be injected ahead of each. An injected fault never
 * reaches the FILE's own error flag, so it is noted per stream in dos_sys and looked up again at
 * flush and close, which fail as they would after a real error.
 */
#include "platform/dos/dos_stream_io.h"

#include <cerrno>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_sys.h"

using namespace dos_host;

size_t Dos_FRead(void* buf, size_t n, FILE* stream) {
  if (Fault(Dos_Call::kRead)) {
    MarkFailed(stream);
    return 0;
  }
  return std::fread(buf, 1, n, stream);
}

size_t Dos_FWrite(const void* buf, size_t n, FILE* stream) {
  if (Fault(Dos_Call::kWrite)) {
    MarkFailed(stream);
    return 0;
  }
  return std::fwrite(buf, 1, n, stream);
}

bool Dos_FError(FILE* stream) {
  return std::ferror(stream) || FailedWith(stream) != 0;
}

int Dos_FFlush(FILE* stream) {
  if (!stream) return Fail(kDosInvalidHandle);
  if (Fault(Dos_Call::kWrite)) MarkFailed(stream);
  if (int injected = FailedWith(stream)) return Fail(FromErrno(injected));
  // The error flag may stem from an earlier call, with errno 0 by now; EIO then stands in.
  if (std::fflush(stream) != 0 || std::ferror(stream)) return Fail(FromErrno(errno ? errno : EIO));
  return 0;
}

int Dos_FSync(FILE* stream) {
  if (int err = Dos_FFlush(stream)) return err;
  if (SysFsync(fileno(stream)) != 0) return Fail(FromErrno(errno));
  return 0;
}

int Dos_FClose(FILE* stream) {
  if (!stream) return Fail(kDosInvalidHandle);
  int err = 0;
  if (Fault(Dos_Call::kClose)) MarkFailed(stream);
  if (int injected = FailedWith(stream)) err = FromErrno(injected);
  // Read before fclose, after which the stream may not be touched.
  bool bad = std::ferror(stream) != 0;
  // A later stream can get the same address and must not inherit the mark.
  ForgetFailed(stream);
  if (std::fclose(stream) != 0 || bad) err = err ? err : FromErrno(errno ? errno : EIO);
  return err ? Fail(err) : 0;
}
