#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "platform/dos/dos_lzh.h"

// The members of an LZH archive decoded in memory by libarchive (methods
// -lh0-, -lh5-, -lh6-, -lh7- and directories), once the header walk of
// dos_lzh.h and libarchive's own reading of the headers agree on every
// member: the name a caller writes under is the one that was checked, and
// the data it gets is that member's.
struct Dos_LzhEntry {
  Dos_LzhMember header;  // as the walk read it
  bool dir = false;
  time_t mtime = 0;  // as libarchive reads the header's time
};

enum class Dos_LzhData {
  kGood,       // decoded whole, of the size and the CRC the header gives
  kDefective,  // another size or CRC, data that does not decode or is cut short
  kIoError,    // the archive could not be read
  kStopped,    // the sink asked to stop
};

struct Dos_LzhSource;  // what libarchive reads through

class Dos_LzhReader {
 public:
  using Sink = std::function<bool(const void* data, size_t n)>;

  Dos_LzhReader() = default;
  ~Dos_LzhReader();
  Dos_LzhReader(const Dos_LzhReader&) = delete;
  Dos_LzhReader& operator=(const Dos_LzhReader&) = delete;

  // Reads the archive of the stream (which needs a descriptor; the data is
  // read with pread, so the stream's position does not matter). 0, or 11
  // when a header does not read, the walk and libarchive differ on a member
  // or on how many there are, a name is no relative DOS path
  // (Dos_LzhNameSafe), a member is a link or a device, its method is none
  // of those above, or the archive holds no member at all; 8 without memory.
  int Open(FILE* archive);
  const std::vector<Dos_LzhEntry>& entries() const { return entries_; }
  // Decodes the data of file `index` into `sink` in blocks; members are
  // taken in increasing order (one that was passed over cannot be read).
  // A member after one that did not decode is still read.
  Dos_LzhData Read(size_t index, const Sink& sink);

 private:
  bool Start();
  void Finish();

  std::vector<Dos_LzhEntry> entries_;
  int fd_ = -1;
  uint64_t size_ = 0;
  Dos_LzhSource* source_ = nullptr;
  struct archive* data_ = nullptr;  // the reading of the data
  size_t next_ = 0;                 // the entry data_ reads next
  bool broken_ = false;             // data_ met an error it cannot go on from
};

// The CRC-16 of LZH archives (polynomial A001h, reflected, starting at 0).
uint16_t Dos_LzhCrc(uint16_t crc, const void* data, size_t n);
