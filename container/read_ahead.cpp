/*
 * Two buffers pass between a reader thread and the caller: Reader fills them in turn, and Next
 * hands them out in the same order and gives the previous one back. The mutex guards the counters
 * that say whose turn it is. Without a thread, Next reads into the first buffer itself.
 */
#include "container/read_ahead.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "platform/dos/dos_stream_io.h"

CFS_Read_Ahead::CFS_Read_Ahead(FILE* stream, int64_t bytes, size_t block)
    : stream_(stream), bytes_(bytes < 0 ? 0 : bytes), block_(block) {
  // Rounded up: 10 bytes in blocks of 4 make 3 blocks, and Want(2) gives the 2 bytes of the last.
  blocks_ = (bytes_ + static_cast<int64_t>(block_) - 1) / static_cast<int64_t>(block_);
  size_t first = static_cast<size_t>(std::min<int64_t>(bytes_, static_cast<int64_t>(block_)));
  bool threaded = blocks_ > 2;
  slots_[0].reset(new (std::nothrow) uint8_t[first > 0 ? first : 1]);
  if (threaded) slots_[1].reset(new (std::nothrow) uint8_t[block_]);
  ok_ = stream_ && slots_[0] && (!threaded || slots_[1]);
  if (!ok_ || !threaded) return;
  try {
    thread_ = std::thread(&CFS_Read_Ahead::Reader, this);
  } catch (const std::system_error&) {
    // Read on the caller's thread instead.
  }
}

CFS_Read_Ahead::~CFS_Read_Ahead() {
  Stop();
}

size_t CFS_Read_Ahead::Want(int64_t block) const {
  int64_t left = bytes_ - block * static_cast<int64_t>(block_);
  return static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(block_)));
}

void CFS_Read_Ahead::Reader() {
  for (int64_t i = 0; i < blocks_; ++i) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Block i goes into slot i % 2, so block 2 overwrites block 0 and must wait until the
      // caller's request for block 1 raises released_ to 1.
      changed_.wait(lock, [&] { return quit_ || i - released_ < 2; });
      if (quit_) return;
    }
    size_t want = Want(i);
    size_t got = Dos_FRead(slots_[i % 2].get(), want, stream_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      got_[i % 2] = got;
      read_ = i + 1;
      if (got != want) short_ = true;
    }
    changed_.notify_all();
    if (got != want) return;
  }
}

const uint8_t* CFS_Read_Ahead::Next(size_t* n) {
  *n = 0;
  if (!ok_ || next_ >= blocks_) return nullptr;
  int64_t i = next_;
  if (!thread_.joinable()) {
    if (short_) return nullptr;
    size_t want = Want(i);
    size_t got = Dos_FRead(slots_[0].get(), want, stream_);
    if (got != want) {
      short_ = true;
      return nullptr;
    }
    ++next_;
    *n = got;
    return slots_[0].get();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  released_ = i;  // done with the block before
  changed_.notify_all();
  changed_.wait(lock, [&] { return read_ > i || short_; });
  // A short block is counted in read_ as well, so its length must be compared too. next_ then
  // stays where it is, and Complete returns false.
  if (read_ <= i || got_[i % 2] != Want(i)) return nullptr;
  ++next_;
  *n = got_[i % 2];
  return slots_[i % 2].get();
}

bool CFS_Read_Ahead::Complete() {
  Stop();
  return ok_ && !short_ && next_ == blocks_;
}

void CFS_Read_Ahead::Stop() {
  if (!thread_.joinable()) return;
  {
    // Set under the mutex, so the reader cannot test quit_ just before the change and then sleep
    // through the notification.
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}
