/*
 * Reads and changes DOS attributes of a file or directory through the descriptor of its parent,
 * without following a link in the last component. The read-only bit becomes host write permission
 * when it is set, while hidden, system and archive travel as text in an extended attribute. The
 * parser for that attribute tells text from Samba's binary record by where the first NUL stands.
 * Both path functions report anything that is neither a regular file nor a directory as not found.
 */
#include "platform/dos/dos_attrib.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_host.h"

namespace {

uint32_t Le16(const unsigned char* p) {
  return p[0] | (p[1] << 8);
}
uint32_t Le32(const unsigned char* p) {
  // The top byte is widened first, because shifting an int by 24 could run into its sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// "0x20": hex digits after 0x, nothing else.
bool ParseHex(const unsigned char* s, size_t n, uint32_t* value) {
  // Three characters are the least that hold a digit, so a bare "0x" is refused.
  if (n < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
  uint32_t v = 0;
  for (size_t i = 2; i < n; ++i) {
    unsigned char c = s[i];
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    // Index 9 is the eighth digit, which fills 32 bits; a ninth is refused before it can shift the
    // first one out.
    if (d < 0 || i > 9) return false;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  *value = v;
  return true;
}

}  // namespace

bool Dos_ParseAttrXattr(const unsigned char* value, size_t size, uint32_t* attrib) {
  if (!value || !attrib) return false;
  const unsigned char* nul = static_cast<const unsigned char*>(std::memchr(value, 0, size));
  size_t text_len = nul ? static_cast<size_t>(nul - value) : size;
  // Text form, with or without its NUL.
  if (!nul || text_len + 1 == size) return ParseHex(value, text_len, attrib);
  // Samba's binary form: the text (often empty), uint16 version, the version
  // again as the union's 32-bit level, then the version's record.
  const unsigned char* p = nul + 1;
  // For an empty text and version 3 the value has 15 bytes: the NUL, 2 for the version, 4 for the
  // level, 4 for the flags and 4 for the attribute. Here left is 14, and 8 once version and level
  // are taken.
  size_t left = size - (text_len + 1);
  if (left < 6) return false;
  uint32_t version = Le16(p);
  uint32_t level = Le32(p + 2);
  p += 6, left -= 6;
  if (level != version) return false;
  switch (version) {
    case 1:  // attrib first
      if (left < 4) return false;
      *attrib = Le32(p);
      return true;
    case 2:
    case 3:
    case 4:
    case 5:  // flags, then attrib
      if (left < 8) return false;
      *attrib = Le32(p + 4);
      return true;
    default:
      return false;
  }
}

std::string Dos_FormatAttrXattr(uint32_t attrib) {
  char buf[16];
  // The longest result is "0x", eight digits and the NUL, 11 bytes in all.
  std::snprintf(buf, sizeof buf, "0x%x", attrib);
  return buf;
}

int Dos_GetAttr(const char* dos_path, uint8_t* attrib) {
  using namespace dos_host;
  Resolved r;
  if (int err = Resolve(dos_path, &r)) return err;
  if (r.kind == kNone || r.kind == kDevice) return Fail(kDosFileNotFound);
  int err = 0;
  Fd parent = OpenParent(r, &err);
  if (!parent.ok()) return Fail(err);
  struct stat st;
  // A link is examined itself and so fails the type test that follows.
  if (fstatat(parent.get(), r.leaf().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return Fail(FromErrno(errno));
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return Fail(kDosFileNotFound);
  if (attrib) *attrib = HostAttrib(parent.get(), r.leaf().c_str(), st);
  return 0;
}

namespace {

// The entry itself, never a link in its place. A file we may not read is
// reached through a path descriptor; its mode and extended attributes are
// then changed through /proc, which names exactly that file.
class Entry {
 public:
  Entry(int dir_fd, const char* name) {
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one; the type is known only after the open.
    fd_ = dos_host::Fd(
        openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd_.ok() && errno == EACCES) {
      // O_PATH needs no read permission on the file, but fchmod and fsetxattr reject such a
      // descriptor, hence by_path_.
      fd_ = dos_host::Fd(openat(dir_fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
      by_path_ = fd_.ok();
    }
  }
  bool ok() const { return fd_.ok(); }
  int Stat(struct stat* st) const { return fstat(fd_.get(), st); }
  int Chmod(mode_t mode) const {
    return by_path_ ? chmod(ProcPath().c_str(), mode) : fchmod(fd_.get(), mode);
  }
  int SetXattr(const std::string& value) const {
    return by_path_ ? setxattr(ProcPath().c_str(), kDosAttrXattr, value.data(), value.size(), 0)
                    : fsetxattr(fd_.get(), kDosAttrXattr, value.data(), value.size(), 0);
  }

 private:
  std::string ProcPath() const { return "/proc/self/fd/" + std::to_string(fd_.get()); }
  dos_host::Fd fd_;
  bool by_path_ = false;
};

}  // namespace

int Dos_SetAttr(const char* dos_path, uint8_t attrib) {
  using namespace dos_host;
  Resolved r;
  if (int err = Resolve(dos_path, &r)) return err;
  if (r.kind == kNone || r.kind == kDevice) return Fail(kDosFileNotFound);
  if (r.host.empty()) return Fail(kDosAccessDenied);  // a drive's root
  int err = 0;
  Fd parent = OpenParent(r, &err);
  if (!parent.ok()) return Fail(err);
  Entry entry(parent.get(), r.leaf().c_str());
  // O_NOFOLLOW reports a link as ELOOP, which gets the same answer as in Dos_GetAttr.
  if (!entry.ok()) return Fail(errno == ELOOP ? kDosFileNotFound : FromErrno(errno));
  struct stat st;
  if (entry.Stat(&st) != 0) return Fail(FromErrno(errno));
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return Fail(kDosFileNotFound);
  if (S_ISREG(st.st_mode)) {
    mode_t mode = st.st_mode & 07777;
    // Setting the bit removes all three write permissions, but clearing it gives back only the
    // owner's: 0664 becomes 0444, then 0644.
    mode_t want =
        (attrib & kDosAttrReadOnly) ? mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
    if (want != mode && entry.Chmod(want) != 0) return Fail(FromErrno(errno));
  }
  // Read-only is not stored here: 0x21 is written as "0x20", and 0x02 on a directory as "0x12".
  uint32_t stored = attrib & kDosXattrBits;
  if (S_ISDIR(st.st_mode)) stored |= kDosAttrDirectory;
  if (entry.SetXattr(Dos_FormatAttrXattr(stored)) != 0) {
    // File systems without extended attributes lose these bits quietly.
    if (errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS) return Fail(FromErrno(errno));
  }
  Invalidate(r.parent_host);
  return 0;
}
