#include "platform/dos/dos_place_pool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_sys.h"

namespace {

// Files handed over and not yet in place, at most: each holds a descriptor.
constexpr size_t kMaxQueued = 256;

}  // namespace

struct Dos_PlacePool::Dir {
  int fd = -1;
  // Files not yet in place, plus one while the walk is in the directory.
  size_t pending = 1;
  ~Dir() {
    if (fd >= 0) close(fd);
  }
};

Dos_PlacePool::Dos_PlacePool(int threads) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

Dos_PlacePool::~Dos_PlacePool() {
  Wait();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

std::shared_ptr<Dos_PlacePool::Dir> Dos_PlacePool::Open_Dir(int fd) {
  int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return nullptr;
  auto dir = std::make_shared<Dir>();
  dir->fd = own;
  return dir;
}

int Dos_PlacePool::Descriptor(const Dir& dir) {
  return dir.fd;
}

void Dos_PlacePool::Close_Dir(std::shared_ptr<Dir>& dir) {
  if (!dir) return;
  std::unique_lock<std::mutex> lock(mutex_);
  Release(dir, lock);
}

// One hold on the directory goes; the last one queues its fsync.
void Dos_PlacePool::Release(std::shared_ptr<Dir>& dir, std::unique_lock<std::mutex>&) {
  if (--dir->pending == 0) {
    if (dir->fd >= 0 && error_ == 0) {
      queue_.push_back(Job{nullptr, std::move(dir), std::string()});
      work_.notify_one();
    }
  }
  dir.reset();
}

void Dos_PlacePool::Place(std::unique_ptr<Dos_TempFile> file, const std::shared_ptr<Dir>& dir,
                          std::string tag) {
  std::unique_lock<std::mutex> lock(mutex_);
  room_.wait(lock, [this] { return queue_.size() + busy_ < kMaxQueued; });
  ++dir->pending;
  queue_.push_back(Job{std::move(file), dir, std::move(tag)});
  work_.notify_one();
}

void Dos_PlacePool::Fail(int err, const std::string& tag) {
  if (error_ == 0) {
    error_ = err;
    error_tag_ = tag;
  }
}

int Dos_PlacePool::First_Failure(std::string* tag) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (tag) *tag = error_tag_;
  return error_;
}

int Dos_PlacePool::Wait(std::string* tag) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
  }
  // Names came while the walk went on: no listing is trusted from before.
  dos_host::InvalidateAll();
  return First_Failure(tag);
}

void Dos_PlacePool::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    ++busy_;
    bool failed = error_ != 0;
    lock.unlock();
    int err = 0;
    const bool is_file = job.file != nullptr;
    if (is_file) {
      // After a failure the rest is dropped: the run fails anyway.
      if (failed)
        job.file->Drop();
      else
        err = job.file->PlaceDurable();
      job.file.reset();
    } else if (!failed && dos_host::SysFsync(job.dir->fd) != 0) {
      err = dos_host::FromErrno(errno);
    }
    lock.lock();
    if (err) Fail(err, job.tag);
    if (is_file) Release(job.dir, lock);
    job.dir.reset();
    --busy_;
    room_.notify_one();
    if (queue_.empty() && busy_ == 0) idle_.notify_all();
  }
}
