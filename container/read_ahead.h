#pragma once
// Reads a stream front to back in large blocks, one block ahead of the
// caller on a thread of its own, so that the caller's work on one block
// (the check value) overlaps the reading of the next. A stream no longer
// than two blocks, or a thread that cannot be had, is read on the caller's
// thread. Reads go through Dos_FRead, all on one thread.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

class CFS_Read_Ahead {
 public:
  // `bytes` from the stream's position, in blocks of `block` bytes.
  CFS_Read_Ahead(FILE* stream, int64_t bytes, size_t block);
  ~CFS_Read_Ahead();
  CFS_Read_Ahead(const CFS_Read_Ahead&) = delete;
  CFS_Read_Ahead& operator=(const CFS_Read_Ahead&) = delete;

  // False when the buffers could not be had.
  bool ok() const { return ok_; }
  // The next block and its length; null after the last one or a short
  // read. The block stays valid until the next call.
  const uint8_t* Next(size_t* n);
  // Every byte was read; the stream stands right after them.
  bool Complete();

 private:
  void Reader();
  size_t Want(int64_t block) const;
  void Stop();

  FILE* stream_;
  int64_t bytes_;
  size_t block_;
  int64_t blocks_;
  bool ok_ = false;
  std::unique_ptr<uint8_t[]> slots_[2];
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_ while the thread runs:
  size_t got_[2] = {};
  int64_t read_ = 0;      // blocks read
  int64_t released_ = 0;  // blocks the caller is done with
  bool short_ = false;    // a read came back short
  bool quit_ = false;
  int64_t next_ = 0;  // the caller's next block
};
