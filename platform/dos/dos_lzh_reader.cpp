/*
 * Checks an LZH archive and decodes its members one at a time. Open reads the headers twice, with
 * Dos_WalkLzh and with libarchive, and accepts the archive only when both see the same members.
 * Read then passes one member's data to a sink and judges it by size and CRC. Members are read in
 * ascending order, since data_ is a forward-only reading and next_ is the member its next header
 * belongs to. The descriptor stays the caller's and must be open for as long as Read is used.
 */
#include "platform/dos/dos_lzh_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_sys.h"

namespace {

constexpr size_t kBlock = size_t{64} * 1024;

constexpr std::array<uint16_t, 256> CrcTable() {
  std::array<uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned c = i;
    // Eight shifts, low bit first, for each possible byte. For i = 128, seven plain shifts leave
    // 1, and the eighth gives 0xA001.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
    t[i] = static_cast<uint16_t>(c);
  }
  return t;
}
constexpr std::array<uint16_t, 256> kCrcTable = CrcTable();

// Separators as each reader gives them ('\' of level 0, FFh of the
// directory header, '/'), and no closing one: the form both are compared in.
std::string Normal(const char* name) {
  std::string s = name ? name : "";
  for (char& c : s)
    if (c == '\\' || c == '\xff') c = '/';
  // Level 2's `DIR` FFh and libarchive's `DIR/` both become `DIR`.
  if (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

bool KnownMethod(const char* method) {
  // Open refuses a member packed any other way, such as `-lh1-`, before libarchive is given the
  // archive.
  for (const char* m : {"-lh0-", "-lh5-", "-lh6-", "-lh7-", "-lhd-"})
    if (std::memcmp(method, m, 5) == 0) return true;
  return false;
}

}  // namespace

// Start with 0 and pass each result into the next call: a member taken in blocks gives the same
// CRC as in one piece. From 0, the single byte 1 gives kCrcTable[1], 0xC0C1.
uint16_t Dos_LzhCrc(uint16_t crc, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i)
    crc = static_cast<uint16_t>(kCrcTable[(crc ^ p[i]) & 0xff] ^ (crc >> 8));
  return crc;
}

// What libarchive reads from: the archive's descriptor at an offset of its own.
struct Dos_LzhSource {
  int fd = -1;
  uint64_t size = 0;
  // Moved by ReadBlock and SkipBytes and used for positioned reads, so the FILE's own position
  // plays no part.
  uint64_t pos = 0;
  // The errno of a failed read, else 0. Read uses it to tell an I/O error from defective data,
  // which libarchive's result alone does not show.
  int err = 0;
  std::unique_ptr<char[]> block;
};

namespace {

la_ssize_t ReadBlock(struct archive* a, void* client, const void** buf) {
  auto* s = static_cast<Dos_LzhSource*>(client);
  ssize_t got = dos_host::SysPread(s->fd, s->block.get(), kBlock, static_cast<off_t>(s->pos));
  if (got < 0) {
    // Must not be 0 here, or the failure would pass for defective data.
    s->err = errno ? errno : EIO;
    archive_set_error(a, s->err, "read error");
    return -1;
  }
  s->pos += static_cast<uint64_t>(got);
  *buf = s->block.get();
  // 0 bytes tells libarchive that the input has ended.
  return got;
}

// Skips no further than the end, so data cut short is reported as such.
la_int64_t SkipBytes(struct archive*, void* client, la_int64_t request) {
  auto* s = static_cast<Dos_LzhSource*>(client);
  uint64_t left = s->pos < s->size ? s->size - s->pos : 0;
  uint64_t skip = request < 0 ? 0 : static_cast<uint64_t>(request);
  // With 1000 bytes, pos at 900 and a request of 300, it skips 100; the next read then finds the
  // end.
  if (skip > left) skip = left;
  s->pos += skip;
  return static_cast<la_int64_t>(skip);
}

// A reading from the start: 0, 8 without memory, 11 when libarchive takes
// the bytes for no LZH archive (or cannot read them).
int OpenArchive(Dos_LzhSource* s, struct archive** out) {
  *out = nullptr;
  // One source serves the check in Open and the later readings, one after the other. Two handles
  // at once would move the same pos, so each is freed before the next is opened.
  s->pos = 0;
  s->err = 0;
  struct archive* a = archive_read_new();
  if (!a) return kDosNoMemory;
  if (archive_read_support_format_lha(a) != ARCHIVE_OK) {
    archive_read_free(a);
    return kDosNoMemory;
  }
  if (archive_read_open2(a, s, nullptr, ReadBlock, SkipBytes, nullptr) != ARCHIVE_OK) {
    // Asked before the handle that holds the error is freed.
    bool memory = archive_errno(a) == ENOMEM;
    archive_read_free(a);
    return memory ? kDosNoMemory : kDosBadFormat;
  }
  *out = a;
  return 0;
}

}  // namespace

Dos_LzhReader::~Dos_LzhReader() {
  // The handle goes first, as it still points to source_.
  Finish();
  delete source_;
}

void Dos_LzhReader::Finish() {
  if (data_) archive_read_free(data_);
  data_ = nullptr;
}

bool Dos_LzhReader::Start() {
  Finish();
  next_ = 0;
  broken_ = false;
  return OpenArchive(source_, &data_) == 0;
}

int Dos_LzhReader::Open(FILE* archive) {
  Finish();
  entries_.clear();
  if (!archive || fileno(archive) < 0) return dos_host::Fail(kDosBadFormat);
  fd_ = fileno(archive);
  struct stat st;
  if (fstat(fd_, &st) != 0) return dos_host::Fail(kDosBadFormat);
  size_ = static_cast<uint64_t>(st.st_size);

  bool safe = true;
  std::vector<Dos_LzhMember> walked;
  Dos_LzhWalk walk = Dos_WalkLzh(archive, [&](const Dos_LzhMember& m) {
    // A visit that returns false ends the walk with kOk, so the refusal has to be kept in a flag
    // of its own.
    safe = !m.special && Dos_LzhNameSafe(m.name) && KnownMethod(m.method);
    if (safe) walked.push_back(m);
    return safe;
  });
  if (walk != Dos_LzhWalk::kOk || !safe || walked.empty()) return dos_host::Fail(kDosBadFormat);

  if (!source_) source_ = new (std::nothrow) Dos_LzhSource;
  if (!source_) return dos_host::Fail(kDosNoMemory);
  source_->fd = fd_;
  source_->size = size_;
  if (!source_->block) source_->block.reset(new (std::nothrow) char[kBlock]);
  if (!source_->block) return dos_host::Fail(kDosNoMemory);

  // libarchive's reading of the headers, member for member.
  struct archive* a = nullptr;
  if (int err = OpenArchive(source_, &a)) return dos_host::Fail(err);
  std::vector<Dos_LzhEntry> entries;
  bool agree = true;
  for (size_t i = 0;; ++i) {
    struct archive_entry* e = nullptr;
    int r = archive_read_next_header(a, &e);
    if (r == ARCHIVE_EOF) {
      // The end must come right after the last walked member: with three walked, at i = 3 and not
      // before.
      agree = i == walked.size();
      break;
    }
    // Results below ARCHIVE_WARN are failures; a mere warning is accepted. A member the walk did
    // not see is refused as well.
    if (r < ARCHIVE_WARN || i >= walked.size()) {
      agree = false;
      break;
    }
    const Dos_LzhMember& m = walked[i];
    bool dir = std::memcmp(m.method, "-lhd-", 5) == 0;
    mode_t type = archive_entry_filetype(e);
    if (type != (dir ? AE_IFDIR : AE_IFREG) || archive_entry_symlink(e) ||
        archive_entry_hardlink(e) || Normal(archive_entry_pathname(e)) != Normal(m.name.c_str()) ||
        (!dir && (!archive_entry_size_is_set(e) ||
                  static_cast<uint64_t>(archive_entry_size(e)) != m.size))) {
      agree = false;
      break;
    }
    entries.push_back({m, dir, archive_entry_mtime(e)});
    // Data cut short ends the archive: only the last member may be so.
    if (archive_read_data_skip(a) != ARCHIVE_OK) {
      agree = i + 1 == walked.size();
      break;
    }
  }
  archive_read_free(a);
  if (!agree) return dos_host::Fail(kDosBadFormat);
  entries_ = std::move(entries);
  if (!Start()) return dos_host::Fail(kDosNoMemory);
  return 0;
}

Dos_LzhData Dos_LzhReader::Read(size_t index, const Sink& sink) {
  // Going back is refused, skipping ahead is not.
  if (index >= entries_.size() || index < next_ || !source_) return Dos_LzhData::kDefective;
  // After an error libarchive cannot go on from, a fresh reading passes
  // over the members before (their data is skipped, not decoded).
  if ((broken_ || !data_) && !Start()) return Dos_LzhData::kIoError;
  struct archive_entry* e = nullptr;
  // Reading a header passes over what is left of the member before. After a fresh start next_ is
  // 0, so for index 2 three headers are read.
  while (next_ <= index) {
    int r = archive_read_next_header(data_, &e);
    if (r < ARCHIVE_WARN || r == ARCHIVE_EOF) {
      broken_ = true;
      return source_->err ? Dos_LzhData::kIoError : Dos_LzhData::kDefective;
    }
    ++next_;
  }
  const Dos_LzhMember& m = entries_[index].header;
  if (Normal(archive_entry_pathname(e)) != Normal(m.name.c_str())) {
    broken_ = true;  // the file changed under the reader
    return Dos_LzhData::kDefective;
  }
  uint64_t total = 0;
  uint16_t crc = 0;
  for (;;) {
    const void* buf = nullptr;
    size_t n = 0;
    la_int64_t offset = 0;
    int r = archive_read_data_block(data_, &buf, &n, &offset);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) {
      // Only a fatal error ends the use of this handle; after any other, the next Read goes on
      // with it.
      if (r == ARCHIVE_FATAL) broken_ = true;
      return source_->err ? Dos_LzhData::kIoError : Dos_LzhData::kDefective;
    }
    // Never more than the header gave, which the space check counted.
    if (offset < 0 || static_cast<uint64_t>(offset) != total || n > m.size - total)
      return Dos_LzhData::kDefective;
    crc = Dos_LzhCrc(crc, buf, n);
    // The check above keeps total at or below m.size, so m.size - total cannot wrap: with 90 of
    // 100 bytes taken, a block of 20 is refused.
    total += n;
    // The sink gets bytes before the CRC is known. Whatever it stored counts only when the result
    // is kGood.
    if (n > 0 && !sink(buf, n)) return Dos_LzhData::kStopped;
  }
  if (total != m.size || crc != m.crc) return Dos_LzhData::kDefective;
  return Dos_LzhData::kGood;
}
