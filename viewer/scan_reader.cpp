#include "viewer/scan_reader.h"

#include <algorithm>
#include <new>
#include <system_error>

Scan_Reader::Scan_Reader(FILE* stream, CFS_Content* content, int64_t bytes, size_t block)
    : stream_(stream), content_(content), bytes_(bytes < 0 ? 0 : bytes), block_(block) {
  blocks_ = (bytes_ + static_cast<int64_t>(block_) - 1) / static_cast<int64_t>(block_);
  bool threaded = blocks_ > 2;
  size_t first = static_cast<size_t>(std::min<int64_t>(bytes_, static_cast<int64_t>(block_)));
  ok_ = stream_ != nullptr;
  for (int s = 0; s < (threaded ? kSlots : 1) && ok_; ++s) {
    slots_[s].reset(new (std::nothrow) uint8_t[threaded ? block_ : std::max<size_t>(first, 1)]);
    ok_ = slots_[s] != nullptr;
  }
  if (!ok_ || !threaded) return;
  threaded_ = true;  // before the thread starts: its Fill looks at it
  try {
    thread_ = std::thread(&Scan_Reader::Reader, this);
  } catch (const std::system_error&) {
    threaded_ = false;  // read on the caller's thread instead
  }
}

Scan_Reader::~Scan_Reader() {
  Stop();
}

Scan_Reader::Block Scan_Reader::Fill(int64_t i) {
  Block b;
  int64_t left = bytes_ - i * static_cast<int64_t>(block_);
  size_t want = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(block_)));
  uint8_t* slot = slots_[threaded_ ? i % kSlots : 0].get();
  b.got = std::fread(slot, 1, want, stream_);
  b.last = b.got < want || i + 1 == blocks_;
  if (b.got > 0 && !CFS_Content_Decode(content_, slot, slot, b.got)) {
    b.failed = b.last = true;
    b.got = 0;
  }
  return b;
}

void Scan_Reader::Reader() {
  for (int64_t i = 0; i < blocks_; ++i) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return quit_ || i - released_ < kSlots; });
      if (quit_) return;
    }
    Block b = Fill(i);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      filled_[i % kSlots] = b;
      read_ = i + 1;
      decoded_ += b.got;
    }
    changed_.notify_all();
    if (b.last) return;
  }
}

const uint8_t* Scan_Reader::Next(size_t* n, bool* failed) {
  *n = 0;
  *failed = false;
  if (!ok_ || ended_ || next_ >= blocks_) return nullptr;
  int64_t i = next_++;
  Block b;
  if (!threaded_) {
    b = Fill(i);
    decoded_ += b.got;
  } else {
    std::unique_lock<std::mutex> lock(mutex_);
    released_ = i;  // done with the block before
    changed_.notify_all();
    changed_.wait(lock, [&] { return read_ > i; });
    b = filled_[i % kSlots];
  }
  ended_ = b.last;
  *failed = b.failed;
  *n = b.got;
  if (b.got == 0) return nullptr;
  return slots_[threaded_ ? i % kSlots : 0].get();
}

void Scan_Reader::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

uint64_t Scan_Reader::Decoded() {
  std::lock_guard<std::mutex> lock(mutex_);
  return decoded_;
}
