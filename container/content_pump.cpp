#include "container/content_pump.h"

#include <fcntl.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "container/container_writer.h"
#include "container/records.h"
#include "container/write_behind.h"
#include "platform/dos/dos_stream_io.h"
#include "platform/secret/secret_buffer.h"

namespace {

constexpr uint32_t kBlock = 1u << 20;
constexpr int kSlots = 4;

// Where the bytes of one pump go: the container's writer, or a plain
// stream with its position kept here (ftello would cost a system call).
class Sink {
 public:
  explicit Sink(const CFS_Pump& p) : p_(p) {
    if (p.into_container) return;
    off_t at = ftello(p.to);
    pos_ = at < 0 ? 0 : at;
    behind_.Attach(p.to);
  }
  // taken: the MAC has had these bytes already (CFS_Writer_Take).
  bool Put(const uint8_t* data, uint32_t n, bool taken = false) {
    if (n == 0) return true;
    if (p_.into_container)
      return taken ? CFS_Writer_Emit_Taken(p_.to, data, n) : CFS_Writer_Emit(p_.to, data, n);
    bool ok = Dos_FWrite(data, n, p_.to) == n && !ferror(p_.to);
    pos_ += n;
    if (ok) behind_.Wrote(pos_);
    return ok;
  }

 private:
  const CFS_Pump& p_;
  off_t pos_ = 0;
  CFS_Write_Behind behind_;
};

// What a read gave: all it asked for, or a short count. Bytes of a short
// read count up to the end of the stream; at an error only whole chunks
// do, since the chunk loop drops the chunk whose read failed.
struct Read {
  uint32_t want = 0, got = 0;
  bool error = false;
  uint32_t Usable() const {
    if (got == want || !error) return got;
    return got - got % kChunkSize;
  }
};

Read Get(const CFS_Pump& p, uint8_t* data, uint32_t want) {
  Read r;
  r.want = want;
  r.got = static_cast<uint32_t>(Dos_FRead(data, want, p.from));
  r.error = r.got < want && ferror(p.from);
  return r;
}

// The chunk loop over one block on the caller's thread: the stop question,
// then the cipher, per chunk. The bytes that went through.
uint32_t Code(const CFS_Pump& p, uint8_t* data, uint32_t n, CFS_Pump_Status* status) {
  uint32_t at = 0;
  while (at < n) {
    if (p.stop && p.stop()) {
      *status = CFS_PUMP_STOPPED;
      break;
    }
    uint32_t take = std::min<uint32_t>(n - at, kChunkSize);
    bool ok = p.into_container ? CFS_Content_Encode(p.content, data + at, data + at, take)
                               : CFS_Content_Decode(p.content, data + at, data + at, take);
    if (!ok) {
      *status = CFS_PUMP_CIPHER_FAILED;
      break;
    }
    at += take;
  }
  if (p.progress && at > 0) p.progress->Advance(at);
  return at;
}

// After a short read the chunk loop asks once more and then meets the end.
CFS_Pump_Status After_Short_Read(const CFS_Pump& p) {
  return p.stop && p.stop() ? CFS_PUMP_STOPPED : CFS_PUMP_READ_FAILED;
}

void Hint_Sequential(FILE* stream) {
  int fd = stream ? fileno(stream) : -1;
  if (fd >= 0) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

struct Buffer {
  explicit Buffer(size_t n) : data(new (std::nothrow) uint8_t[n]), size(n) {}
  ~Buffer() {
    if (data) Secret_Wipe(data.get(), size);
  }
  std::unique_ptr<uint8_t[]> data;
  size_t size;
};

CFS_Pump_Status Pump_Here(const CFS_Pump& p, uint32_t* done) {
  Buffer buffer(std::min(p.size, kBlock));
  if (!buffer.data) return CFS_PUMP_READ_FAILED;
  Sink sink(p);
  for (uint32_t left = p.size; left > 0;) {
    Read r = Get(p, buffer.data.get(), std::min(left, kBlock));
    CFS_Pump_Status status = CFS_PUMP_OK;
    uint32_t coded = Code(p, buffer.data.get(), r.Usable(), &status);
    if (!sink.Put(buffer.data.get(), coded)) return CFS_PUMP_WRITE_FAILED;
    *done += coded;
    if (status != CFS_PUMP_OK) return status;
    if (r.got < r.want) return After_Short_Read(p);
    left -= r.got;
  }
  return CFS_PUMP_OK;
}

// Three stages over a ring of blocks: the reader fills, the caller codes,
// the writer empties. Block i lives in slot i % kSlots; the counts say how
// far each stage has come.
class Pipeline {
 public:
  explicit Pipeline(const CFS_Pump& p) : p_(p), sink_(p) {
    blocks_ = (p.size + kBlock - 1) / kBlock;
    for (auto& s : slots_) s = std::make_unique<Buffer>(kBlock);
  }

  bool Ready() const {
    for (const auto& s : slots_)
      if (!s->data) return false;
    return true;
  }

  CFS_Pump_Status Run(uint32_t* done) {
    std::thread reader(&Pipeline::Reader, this);
    std::thread writer(&Pipeline::Writer, this);
    CFS_Pump_Status status = Coder(done);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      coding_over_ = true;
    }
    changed_.notify_all();
    reader.join();
    writer.join();
    // A write is earlier in the chunk order than anything the coder met later.
    if (write_failed_) {
      *done = written_bytes_;
      return CFS_PUMP_WRITE_FAILED;
    }
    return status;
  }

 private:
  uint8_t* Slot(uint32_t block) { return slots_[block % kSlots]->data.get(); }

  void Reader() {
    for (uint32_t i = 0; i < blocks_; ++i) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return coding_over_ || i - written_ < kSlots; });
        if (coding_over_) return;
      }
      uint32_t want = std::min(kBlock, p_.size - i * kBlock);
      Read r = Get(p_, Slot(i), want);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        reads_[i % kSlots] = r;
        read_ = i + 1;
      }
      changed_.notify_all();
      if (r.got < r.want) return;
    }
  }

  CFS_Pump_Status Coder(uint32_t* done) {
    for (uint32_t i = 0; i < blocks_; ++i) {
      Read r;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return read_ > i || write_failed_; });
        if (write_failed_) return CFS_PUMP_WRITE_FAILED;
        r = reads_[i % kSlots];
      }
      CFS_Pump_Status status = CFS_PUMP_OK;
      uint32_t coded = Code(p_, Slot(i), r.Usable(), &status);
      // The check value is fed here, so the writer's thread only writes.
      if (p_.into_container) CFS_Writer_Take(p_.to, Slot(i), coded);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        lengths_[i % kSlots] = coded;
        coded_ = i + 1;
      }
      changed_.notify_all();
      *done += coded;
      if (status != CFS_PUMP_OK) return status;
      if (r.got < r.want) return After_Short_Read(p_);
    }
    return CFS_PUMP_OK;
  }

  void Writer() {
    for (uint32_t i = 0;; ++i) {
      uint32_t n = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return coded_ > i || coding_over_; });
        if (coded_ <= i) return;
        n = lengths_[i % kSlots];
      }
      bool ok = sink_.Put(Slot(i), n, true);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ok) {
          written_bytes_ += n;
          written_ = i + 1;
        } else {
          write_failed_ = true;
        }
      }
      changed_.notify_all();
      if (!ok) return;
    }
  }

  const CFS_Pump& p_;
  Sink sink_;
  uint32_t blocks_ = 0;
  std::unique_ptr<Buffer> slots_[kSlots];
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_:
  Read reads_[kSlots];
  uint32_t lengths_[kSlots] = {};
  uint32_t read_ = 0, coded_ = 0, written_ = 0;
  uint32_t written_bytes_ = 0;
  bool coding_over_ = false;
  bool write_failed_ = false;
};

}  // namespace

CFS_Pump_Status CFS_Content_Pump(const CFS_Pump& p, uint32_t* done) {
  uint32_t local = 0;
  uint32_t* d = done ? done : &local;
  *d = 0;
  if (!p.from) return CFS_PUMP_READ_FAILED;
  if (!p.to) return CFS_PUMP_WRITE_FAILED;
  if (!p.content) return CFS_PUMP_CIPHER_FAILED;
  if (p.size == 0) return CFS_PUMP_OK;
  // One read holds a small content whole: the hint would only cost a call.
  if (p.size > kBlock) Hint_Sequential(p.from);
  if (p.size >= kPumpThreadedFrom) {
    Pipeline pipeline(p);
    if (pipeline.Ready()) return pipeline.Run(d);
  }
  return Pump_Here(p, d);
}
