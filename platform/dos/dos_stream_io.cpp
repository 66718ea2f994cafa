#include "platform/dos/dos_stream_io.h"

#include <cerrno>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_sys.h"

using namespace dos_host;

// A failed call leaves its cause as the layer's last error, for the message.
// A stream without a descriptor (one of the layer's own over a temporary)
// has set it already, where errno is no longer known.
namespace {
void Failed_Call(FILE* stream) {
  if (fileno(stream) >= 0) Fail(FromErrno(errno ? errno : EIO));
}
}  // namespace

size_t Dos_FRead(void* buf, size_t n, FILE* stream) {
  if (Fault(Dos_Call::kRead)) {
    MarkFailed(stream);
    Fail(FromErrno(errno));
    return 0;
  }
  errno = 0;
  size_t got = std::fread(buf, 1, n, stream);
  if (got < n && std::ferror(stream)) Failed_Call(stream);
  return got;
}

size_t Dos_FWrite(const void* buf, size_t n, FILE* stream) {
  if (Fault(Dos_Call::kWrite)) {
    MarkFailed(stream);
    Fail(FromErrno(errno));
    return 0;
  }
  errno = 0;
  size_t put = std::fwrite(buf, 1, n, stream);
  if (put < n) Failed_Call(stream);
  return put;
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
