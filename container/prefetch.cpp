#include "container/prefetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <system_error>

namespace {

constexpr off_t kStep = off_t{8} << 20;
constexpr off_t kWorthIt = off_t{16} << 20;
// No more than a quarter of the free memory, and never more than the key
// derivation has time for on a fast disk.
constexpr off_t kMost = off_t{2} << 30;

off_t Budget(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kWorthIt) return 0;
  struct sysinfo si;
  off_t spare = kMost;
  if (sysinfo(&si) == 0) spare = static_cast<off_t>(si.freeram / 4 * si.mem_unit);
  return std::min({st.st_size, kMost, spare});
}

}  // namespace

void CFS_Prefetch::Start(FILE* stream) {
  Start_Fd(stream ? fileno(stream) : -1);
}

void CFS_Prefetch::Start_Fd(int fd) {
  Stop();
  off_t budget = fd >= 0 ? Budget(fd) : 0;
  if (budget <= 0) return;
  stop_ = false;
  try {
    thread_ = std::thread([this, fd, budget] {
      for (off_t at = 0; at < budget && !stop_; at += kStep)
        if (readahead(fd, at, static_cast<size_t>(std::min(kStep, budget - at))) != 0) break;
    });
  } catch (const std::system_error&) {
    // No prefetch then.
  }
}

void CFS_Prefetch::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}
