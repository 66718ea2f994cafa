/*
 * Writes printer output to a host file or device through a small buffer, and tells whether such a
 * target could be opened. Both uses go through OpenForWriting, which checks the kind of the opened
 * descriptor itself, not of the path, so the path cannot change in between. HostFileOut then owns
 * the descriptor until Close.
 */
#include "platform/lpt/lpt_host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t done = ::write(fd, p, n);
    // A signal that came before any byte was written is no failure; a short write just goes round
    // again with the rest.
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    p += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

// Opens without waiting for a fifo's reader; a device must be a character
// device or a fifo.
int OpenForWriting(const std::string& path, bool device, bool create) {
  // With O_NONBLOCK a fifo without a reader fails at once; O_NOCTTY keeps a terminal device from
  // becoming the controlling terminal.
  int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (!device) flags |= O_APPEND | O_NOFOLLOW | (create ? O_CREAT : 0);
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return -1;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 &&
            (device ? S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) : S_ISREG(st.st_mode));
  int fl = ok ? ::fcntl(fd, F_GETFL) : -1;
  // Later writes must block again, or a full fifo or busy device would fail them with EAGAIN,
  // which WriteAll takes as an error.
  if (!ok || fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

class HostFileOut : public Lpt_Out {
 public:
  explicit HostFileOut(int fd) : fd_(fd) {}
  ~HostFileOut() override { Close(); }
  bool Write(const void* data, size_t n) override {
    if (fd_ < 0) return false;
    const char* p = static_cast<const char*>(data);
    // Older bytes go out first, which also keeps the order when a large block bypasses the buffer.
    // With 4000 bytes held, 200 more make 4200 > 4096: the 4000 are written and the 200 kept.
    if (buf_.size() + n > kBuffer && !Flush()) return false;
    if (n >= kBuffer) return Keep(WriteAll(fd_, p, n));
    buf_.insert(buf_.end(), p, p + n);
    return true;
  }
  bool Flush() override {
    if (fd_ < 0) return false;
    bool ok = WriteAll(fd_, buf_.data(), buf_.size());
    buf_.clear();
    return Keep(ok);
  }
  bool Close() override {
    if (fd_ < 0) return false;
    // failed_ makes Close report an earlier failed write even when the last flush succeeds.
    bool ok = Flush() && !failed_;
    if (::close(fd_) != 0) ok = false;
    fd_ = -1;
    return ok;
  }

 private:
  static constexpr size_t kBuffer = 4096;
  bool Keep(bool ok) {
    if (!ok) failed_ = true;
    return ok;
  }
  int fd_;
  bool failed_ = false;
  std::vector<char> buf_;
};

}  // namespace

std::unique_ptr<Lpt_Out> Lpt_OpenHostFile(const std::string& path, bool device) {
  int fd = OpenForWriting(path, device, true);
  if (fd < 0) return nullptr;
  return std::make_unique<HostFileOut>(fd);
}

uint8_t Lpt_HostFileStatus(const std::string& path, bool device) {
  int fd = OpenForWriting(path, device, false);
  if (fd >= 0) {
    ::close(fd);
    return kLptReady;
  }
  if (device || errno != ENOENT) return kLptNotConnected;
  // A missing file is fine where it may be created.
  size_t slash = path.rfind('/');
  // "/var/out.prn" is cut at index 4 to "/var"; "/out.prn" has its slash at 0 and gives "/".
  std::string dir = slash == 0 || slash == std::string::npos ? std::string("/") : path;
  if (dir != "/") dir.resize(slash);
  return ::access(dir.c_str(), W_OK | X_OK) == 0 ? kLptReady : kLptNotConnected;
}
