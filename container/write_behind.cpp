#include "container/write_behind.h"

#include <fcntl.h>
#include <stdio_ext.h>

namespace {

constexpr off_t kWindow = off_t{8} << 20;
// Windows the device may have under way at once: a virtual disk wants
// several requests in flight to give its speed.
constexpr off_t kInFlight = 4 * kWindow;

}  // namespace

void CFS_Write_Behind::Attach(FILE* stream) {
  stream_ = stream;
  fd_ = stream ? fileno(stream) : -1;
  off_t at = stream ? ftello(stream) : -1;
  sent_ = at < 0 ? 0 : at - at % kWindow;
  waited_ = sent_;
}

void CFS_Write_Behind::Attach_Fd(int fd, off_t at) {
  stream_ = nullptr;
  fd_ = fd;
  sent_ = at < 0 ? 0 : at - at % kWindow;
  waited_ = sent_;
}

void CFS_Write_Behind::Wrote(off_t pos) {
  if (fd_ < 0) return;
  // What still sits in the stream's buffer is not the kernel's yet.
  off_t handed = stream_ ? pos - static_cast<off_t>(__fpending(stream_)) : pos;
  if (handed - sent_ < kWindow) return;
  off_t end = handed - handed % kWindow;
  sync_file_range(fd_, sent_, end - sent_, SYNC_FILE_RANGE_WRITE);
  sent_ = end;
  if (sent_ - waited_ <= kInFlight) return;
  off_t upto = sent_ - kInFlight;
  sync_file_range(fd_, waited_, upto - waited_,
                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
  waited_ = upto;
}
