/*
 * Passes content blocks through a ring of four slots: Reader fills a slot, Decoder decodes it in
 * place, and Next lends it to the caller. Block i lives in slot i % 4, and read_, ready_ and
 * released_ tell how far each stage has come. One mutex guards these counters, while the bytes are
 * read and decoded outside the lock. With up to two blocks Next does both jobs itself, in one
 * buffer.
 */
#include "viewer/scan_reader.h"

#include <algorithm>
#include <new>
#include <system_error>

Scan_Reader::Scan_Reader(FILE* stream, CFS_Content* content, int64_t bytes, size_t block)
    : stream_(stream), content_(content), bytes_(bytes < 0 ? 0 : bytes), block_(block) {
  // Rounds up: 2,500,000 bytes in blocks of 1,048,576 make 3 blocks, enough for the threads. No
  // bytes make 0 blocks, and Next then gives null at once.
  blocks_ = (bytes_ + static_cast<int64_t>(block_) - 1) / static_cast<int64_t>(block_);
  bool threaded = blocks_ > 2;
  size_t first = static_cast<size_t>(std::min<int64_t>(bytes_, static_cast<int64_t>(block_)));
  ok_ = stream_ != nullptr;
  for (int s = 0; s < (threaded ? kSlots : 1) && ok_; ++s) {
    slots_[s].reset(new (std::nothrow) uint8_t[threaded ? block_ : std::max<size_t>(first, 1)]);
    ok_ = slots_[s] != nullptr;
  }
  if (!ok_ || !threaded) return;
  off_t at = ftello(stream_);
  threaded_ = true;  // before the threads start: Slot() looks at it
  try {
    reader_ = std::thread(&Scan_Reader::Reader, this);
    decoder_ = std::thread(&Scan_Reader::Decoder, this);
  } catch (const std::system_error&) {
    // Both or neither: the caller's thread does it all instead, from the
    // start (nothing was decoded yet; the reading may have begun).
    Stop();
    threaded_ = false;
    read_ = 0;
    ok_ = at >= 0 && fseeko(stream_, at, SEEK_SET) == 0;
  }
}

Scan_Reader::~Scan_Reader() {
  Stop();
}

Scan_Reader::Block Scan_Reader::Read(int64_t i) {
  Block b;
  int64_t left = bytes_ - i * static_cast<int64_t>(block_);
  size_t want = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(block_)));
  b.got = std::fread(Slot(i), 1, want, stream_);
  b.last = b.got < want || i + 1 == blocks_;
  return b;
}

void Scan_Reader::Decode(int64_t i, Block* b) {
  if (b->got > 0 && !CFS_Content_Decode(content_, Slot(i), Slot(i), b->got)) {
    b->failed = b->last = true;
    b->got = 0;
  }
}

void Scan_Reader::Reader() {
  for (int64_t i = 0; i < blocks_; ++i) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // With released_ at 0, blocks 0 to 3 may be read; block 4 would overwrite slot 0 and waits
      // until the caller asks for block 1.
      changed_.wait(lock, [&] { return quit_ || i - released_ < kSlots; });
      if (quit_) return;
    }
    Block b = Read(i);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      filled_[i % kSlots] = b;
      read_ = i + 1;
    }
    changed_.notify_all();
    if (b.last) return;
  }
}

void Scan_Reader::Decoder() {
  for (int64_t i = 0; i < blocks_; ++i) {
    Block b;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return quit_ || read_ > i; });
      if (quit_) return;
      b = filled_[i % kSlots];
    }
    Decode(i, &b);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      filled_[i % kSlots] = b;
      ready_ = i + 1;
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
    b = Read(i);
    Decode(i, &b);
    decoded_ += b.got;
  } else {
    std::unique_lock<std::mutex> lock(mutex_);
    released_ = i;  // done with the block before
    changed_.notify_all();
    changed_.wait(lock, [&] { return ready_ > i; });
    b = filled_[i % kSlots];
  }
  // After the last block Decoder has returned, so waiting for another would never end.
  ended_ = b.last;
  *failed = b.failed;
  *n = b.got;
  return b.got > 0 ? Slot(i) : nullptr;
}

void Scan_Reader::Stop() {
  {
    // Set under the lock, so a thread that has just tested quit_ cannot miss the wake-up. A second
    // call finds nothing to join, which lets the destructor follow an earlier Stop.
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  if (reader_.joinable()) reader_.join();
  if (decoder_.joinable()) decoder_.join();
}

uint64_t Scan_Reader::Decoded() {
  std::lock_guard<std::mutex> lock(mutex_);
  return decoded_;
}
