#pragma once
// The End scan's content in large blocks, read and decoded a few blocks
// ahead of the counting: reading, decoding and counting each run on a
// thread of their own (the counting on the caller's), so the slowest of
// them sets the pace instead of their sum. Until the reader is stopped the
// stream belongs to its reading thread and the cipher to its decoding
// thread. A content of one or two blocks, or threads that cannot be had,
// is read and decoded on the caller's thread.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "container/cipher.h"

class Scan_Reader {
 public:
  // `bytes` from the stream's position, where `content` stands, in blocks
  // of `block` bytes.
  Scan_Reader(FILE* stream, CFS_Content* content, int64_t bytes, size_t block);
  ~Scan_Reader();
  Scan_Reader(const Scan_Reader&) = delete;
  Scan_Reader& operator=(const Scan_Reader&) = delete;

  // False when the buffers could not be had.
  bool ok() const { return ok_; }
  // The next decoded block and its length, valid until the next call; null
  // after the last one. A short read gives the bytes it got and then ends.
  // *failed when the cipher failed (nothing of that block is given).
  const uint8_t* Next(size_t* n, bool* failed);
  // Ends the reading; the stream and the cipher are the caller's again.
  void Stop();
  // Content bytes passed through the decoder (also those decoded ahead).
  uint64_t Decoded();

 private:
  static constexpr int kSlots = 4;
  struct Block {
    size_t got = 0;
    bool last = false;  // a short read or a failure ends the content here
    bool failed = false;
  };
  uint8_t* Slot(int64_t i) { return slots_[threaded_ ? i % kSlots : 0].get(); }
  Block Read(int64_t i);
  void Decode(int64_t i, Block* b);
  void Reader();
  void Decoder();

  FILE* stream_;
  CFS_Content* content_;
  int64_t bytes_;
  size_t block_;
  int64_t blocks_;
  bool ok_ = false;
  bool threaded_ = false;
  std::unique_ptr<uint8_t[]> slots_[kSlots];
  std::thread reader_;
  std::thread decoder_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_ while the threads run:
  Block filled_[kSlots];
  int64_t read_ = 0;      // blocks read
  int64_t ready_ = 0;     // blocks decoded
  int64_t released_ = 0;  // blocks the caller is done with
  bool quit_ = false;
  uint64_t decoded_ = 0;
  // The caller's:
  int64_t next_ = 0;
  bool ended_ = false;
};
