#include "platform/dos/dos_lzh.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "platform/dos/dos_names.h"

namespace {

constexpr size_t kBaseBytes = 22;  // up to the name length of levels 0 and 1

uint32_t U16(const uint8_t* p) {
  return p[0] | (p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

class Reader {
 public:
  explicit Reader(FILE* f) : f_(f) {}
  bool Size(uint64_t* size) {
    if (fseeko(f_, 0, SEEK_END) != 0) return false;
    off_t end = ftello(f_);
    if (end < 0) return false;
    *size = static_cast<uint64_t>(end);
    return true;
  }
  // Exactly n bytes at `at`, or false (error_ tells a failed read).
  bool Read(uint64_t at, void* buf, size_t n) {
    if (fseeko(f_, static_cast<off_t>(at), SEEK_SET) != 0) return Failed();
    if (std::fread(buf, 1, n, f_) == n) return true;
    return std::ferror(f_) ? Failed() : false;
  }
  bool error() const { return error_; }

 private:
  bool Failed() {
    error_ = true;
    return false;
  }
  FILE* f_;
  bool error_ = false;
};

// Unix file types in the permission headers: only files and directories.
bool SpecialMode(uint32_t mode) {
  uint32_t type = mode & S_IFMT;
  return type != 0 && type != S_IFREG && type != S_IFDIR;
}

struct Extended {
  std::string file, dir;
  bool have_file = false, have_dir = false;
  bool special = false;
};

// One extended header of `size` bytes, type first. false for a header that
// makes the member's name ambiguous.
bool TakeExtended(const uint8_t* h, size_t size, size_t data_off, Extended* ext) {
  uint8_t type = h[data_off - 1];
  const char* data = reinterpret_cast<const char*>(h + data_off);
  size_t n = size - 3;  // type and size fields
  switch (type) {
    case 0x01:
      if (ext->have_file) return false;
      ext->have_file = true;
      ext->file.assign(data, n);
      return true;
    case 0x02:
      if (ext->have_dir) return false;
      ext->have_dir = true;
      ext->dir.assign(data, n);
      return true;
    case 0x44:  // names in UTF-16: another spelling of the name
    case 0x45:
      return false;
    case 0x50:
      if (n >= 2 && SpecialMode(U16(h + data_off))) ext->special = true;
      return true;
    case 0x7f:  // the OS/2 attributes, with a Unix mode
      if (n >= 4 && SpecialMode(U16(h + data_off + 2))) ext->special = true;
      return true;
    case 0xff:  // the new attributes, with a Unix mode
      if (n >= 4 && SpecialMode(U32(h + data_off))) ext->special = true;
      return true;
    default:
      return true;
  }
}

// The directory header ends its parts with FFh; the name follows.
std::string JoinName(const Extended& ext, const std::string& base) {
  std::string file = ext.have_file ? ext.file : base;
  if (!ext.have_dir || ext.dir.empty()) return file;
  std::string dir = ext.dir;
  char last = dir.back();
  if (last != '\xff' && last != '\\' && last != '/') dir += '\xff';
  return dir + file;
}

}  // namespace

Dos_LzhWalk Dos_WalkLzh(FILE* archive, const std::function<bool(const Dos_LzhMember&)>& visit) {
  Reader in(archive);
  uint64_t file_size = 0;
  if (!in.Size(&file_size)) return Dos_LzhWalk::kIoError;
  uint64_t pos = 0;
  std::vector<uint8_t> h;
  while (pos < file_size) {
    uint8_t first = 0;
    if (!in.Read(pos, &first, 1)) return in.error() ? Dos_LzhWalk::kIoError : Dos_LzhWalk::kDamaged;
    if (first == 0) {
      // The end mark, unless it is the low byte of a level 2 header's
      // size (256, 512, ...): extractors read those as headers.
      uint8_t level = 0;
      if (pos + 21 > file_size || !in.Read(pos + 20, &level, 1) || level != 2)
        return in.error() ? Dos_LzhWalk::kIoError : Dos_LzhWalk::kOk;
    }
    uint8_t base[kBaseBytes];
    if (!in.Read(pos, base, sizeof base))
      return in.error() ? Dos_LzhWalk::kIoError : Dos_LzhWalk::kDamaged;
    Dos_LzhMember m;
    m.level = base[20];
    std::memcpy(m.method, base + 2, 5);
    m.size = U32(base + 11);
    m.header_at = pos;
    Extended ext;
    std::string base_name;
    uint64_t next = 0;
    if (m.level == 0 || m.level == 1) {
      size_t total = static_cast<size_t>(base[0]) + 2;
      size_t name_len = base[21];
      size_t least = kBaseBytes + name_len + 2 + (m.level == 1 ? 3 : 0);
      if (total < least) return Dos_LzhWalk::kDamaged;
      h.resize(total);
      if (!in.Read(pos, h.data(), total))
        return in.error() ? Dos_LzhWalk::kIoError : Dos_LzhWalk::kDamaged;
      uint8_t sum = 0;
      for (size_t i = 2; i < total; ++i) sum = static_cast<uint8_t>(sum + h[i]);
      if (sum != h[1]) return Dos_LzhWalk::kDamaged;
      base_name.assign(reinterpret_cast<const char*>(h.data() + kBaseBytes), name_len);
      m.crc = static_cast<uint16_t>(U16(h.data() + kBaseBytes + name_len));
      uint64_t skip = U32(h.data() + 7);
      uint64_t ext_total = 0;
      if (m.level == 0) {
        // The Unix extension after the CRC: OS 'U', time, mode, ids.
        size_t at = kBaseBytes + name_len + 2;
        if (total >= at + 7 && h[at] == 'U' && SpecialMode(U16(h.data() + at + 5)))
          m.special = true;
      } else {
        size_t ext_size = U16(h.data() + total - 2);
        uint64_t at = pos + total;
        while (ext_size != 0) {
          // type, data, size of the next one
          if (ext_size < 3 || ext_total + ext_size > skip) return Dos_LzhWalk::kDamaged;
          h.resize(ext_size);
          if (!in.Read(at, h.data(), ext_size))
            return in.error() ? Dos_LzhWalk::kIoError : Dos_LzhWalk::kDamaged;
          if (!TakeExtended(h.data(), ext_size, 1, &ext)) return Dos_LzhWalk::kDamaged;
          at += ext_size;
          ext_total += ext_size;
          ext_size = U16(h.data() + ext_size - 2);
        }
      }
      m.packed = skip - ext_total;
      m.data_at = pos + total + ext_total;
      next = m.data_at + m.packed;
    } else if (m.level == 2) {
      size_t total = U16(base);
      constexpr size_t kLevel2Base = 26;
      if (total < kLevel2Base) return Dos_LzhWalk::kDamaged;
      h.resize(total);
      if (!in.Read(pos, h.data(), total))
        return in.error() ? Dos_LzhWalk::kIoError : Dos_LzhWalk::kDamaged;
      m.crc = static_cast<uint16_t>(U16(h.data() + 21));
      size_t at = kLevel2Base - 2;
      size_t ext_size = U16(h.data() + at);
      while (ext_size != 0) {
        // size, type, data; the size counts all three
        if (ext_size < 3 || at + ext_size > total) return Dos_LzhWalk::kDamaged;
        if (!TakeExtended(h.data() + at, ext_size, 3, &ext)) return Dos_LzhWalk::kDamaged;
        at += ext_size;
        if (at + 2 > total) return Dos_LzhWalk::kDamaged;
        ext_size = U16(h.data() + at);
      }
      m.packed = U32(h.data() + 7);
      m.data_at = pos + total;
      next = m.data_at + m.packed;
    } else {
      return Dos_LzhWalk::kDamaged;
    }
    // Two different names for one member: which one an extractor takes is
    // its own choice, so the name checked could be the other one.
    if (ext.have_file && !base_name.empty() && base_name != ext.file) return Dos_LzhWalk::kDamaged;
    m.name = JoinName(ext, base_name);
    m.special = m.special || ext.special;
    if (!visit(m)) return Dos_LzhWalk::kOk;
    pos = next;
  }
  return Dos_LzhWalk::kOk;
}

std::vector<std::string> Dos_LzhNameParts(const std::string& name) {
  std::vector<std::string> parts(1);
  for (char c : name) {
    if (c == '\\' || c == '/' || c == '\xff') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

bool Dos_LzhNameSafe(const std::string& name) {
  if (name.empty()) return false;
  std::vector<std::string> parts = Dos_LzhNameParts(name);
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    // A closing separator names a directory; any other empty part is a
    // root (absolute path) or a doubled separator.
    if (part.empty()) {
      if (i + 1 == parts.size() && i > 0) continue;
      return false;
    }
    for (char c : part)
      if (static_cast<unsigned char>(c) < 0x21 || c == '|' || c == 0x7f) return false;
    if (!Dos_ValidName(part.c_str()) || Dos_IsDeviceName(part.c_str()) || part.back() == '.')
      return false;
  }
  return true;
}
