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
// Writers are woken once this many wait (or at the end), so that a small
// file costs no wake-up of its own.
constexpr size_t kBatch = 16;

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
      if (queue_.size() >= kBatch) work_.notify_one();
    }
  }
  dir.reset();
}

void Dos_PlacePool::Place(std::unique_ptr<Dos_TempFile> file, const std::shared_ptr<Dir>& dir,
                          std::string tag) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (queue_.size() + busy_ >= kMaxQueued) {
    waiting_room_ = true;
    room_.wait(lock, [this] { return queue_.size() + busy_ < kMaxQueued; });
    waiting_room_ = false;
  }
  ++dir->pending;
  queue_.push_back(Job{std::move(file), dir, std::move(tag)});
  if (queue_.size() == kBatch) work_.notify_one();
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
    flush_ = true;
    work_.notify_all();
    idle_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
  }
  // Names came while the walk went on: no listing is trusted from before.
  dos_host::InvalidateAll();
  return First_Failure(tag);
}

void Dos_PlacePool::Run() {
  std::vector<Job> batch;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock,
               [this] { return stop_ || queue_.size() >= kBatch || (flush_ && !queue_.empty()); });
    if (queue_.empty()) return;
    // A batch at a time: one wake-up and one lock for many small files.
    while (!queue_.empty() && batch.size() < kBatch) {
      batch.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    busy_ += batch.size();
    if (queue_.size() >= kBatch) work_.notify_one();
    lock.unlock();
    std::vector<int> errors(batch.size(), 0);
    // One syncfs writes the whole batch's data in one journal commit, so
    // that each file's own fsync below finds little left to do (measured:
    // 100,000 small files restore in half the time). Only a hint: the
    // fsync of each file still comes before its link and reports its error.
    if (batch.size() > 1 && batch[0].file && !error_seen_.load(std::memory_order_relaxed))
      (void)syncfs(batch[0].file->Fd());
    for (size_t i = 0; i < batch.size(); ++i) {
      Job& job = batch[i];
      // After a failure the rest is dropped: the run fails anyway.
      bool failed = error_seen_.load(std::memory_order_relaxed);
      if (job.file) {
        if (failed)
          job.file->Drop();
        else
          errors[i] = job.file->PlaceDurable();
        if (errors[i]) error_seen_.store(true, std::memory_order_relaxed);
      } else if (!failed && dos_host::SysFsync(job.dir->fd) != 0) {
        errors[i] = dos_host::FromErrno(errno);
        error_seen_.store(true, std::memory_order_relaxed);
      }
    }
    lock.lock();
    for (size_t i = 0; i < batch.size(); ++i) {
      Job& job = batch[i];
      if (errors[i]) Fail(errors[i], job.tag);
      if (job.file) {
        job.file.reset();
        Release(job.dir, lock);
      }
      job.dir.reset();
    }
    busy_ -= batch.size();
    batch.clear();
    if (waiting_room_) room_.notify_one();
    if (queue_.empty() && busy_ == 0) idle_.notify_all();
  }
}
