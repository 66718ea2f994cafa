/*
 * Checks host names and converts the list of them to and from its plain byte table. One name "ab"
 * becomes 01 00 00 00 02 00 61 62. Unpacking accepts nothing that packing valid names would not
 * produce, and after a failure the list may still hold the names read so far.
 */
#include "container/trailer.h"

#include <cstring>

bool CFS_Host_Name_Valid(const char* name) {
  if (!name) return false;
  // Looks one byte past the limit, enough to tell 255 from too long.
  size_t n = strnlen(name, kHostNameMax + 1);
  if (n < 1 || n > kHostNameMax) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return std::memchr(name, '/', n) == nullptr;
}

void CFS_Pack_Names(const std::vector<std::string>& names, std::vector<uint8_t>* out) {
  out->clear();
  uint32_t count = static_cast<uint32_t>(names.size());
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(count >> (8 * i)));
  for (const std::string& name : names) {
    uint16_t len = static_cast<uint16_t>(name.size());
    out->push_back(static_cast<uint8_t>(len));
    out->push_back(static_cast<uint8_t>(len >> 8));
    out->insert(out->end(), name.begin(), name.end());
  }
}

bool CFS_Unpack_Names(const uint8_t* table, size_t n, std::vector<std::string>* names) {
  names->clear();
  if (n < 4) return false;
  uint32_t count =
      table[0] | table[1] << 8 | table[2] << 16 | static_cast<uint32_t>(table[3]) << 24;
  size_t at = 4;
  // Each name takes at least three bytes; a larger count cannot be there.
  if (count > (n - at) / 3) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (n - at < 2) return false;
    size_t len = table[at] | table[at + 1] << 8;
    at += 2;
    // Compared with what is left, so a length can never carry at beyond n.
    if (len > n - at) return false;
    std::string name(reinterpret_cast<const char*>(table + at), len);
    // A NUL inside the name would make the C string shorter than the stored length.
    if (name.size() != strlen(name.c_str()) || !CFS_Host_Name_Valid(name.c_str())) return false;
    names->push_back(std::move(name));
    at += len;
  }
  return at == n;
}
