/*
 * Judges names without changing them; the two checks are independent, so NUL passes as a valid
 * name and is still reserved.
 */
#include "container/entry_name.h"

#include <strings.h>

#include <cstring>

bool CFS_Entry_Name_Valid(const char* name) {
  if (!name) return false;
  size_t len = strlen(name);
  if (len < 1 || len > 12) return false;
  int dot = -1;
  for (size_t i = 0; i < len; ++i) {
    // Unsigned, or bytes from 80h up could compare as negative and be refused as control
    // characters.
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < '!' || c == 0x7F) return false;  // blanks and control characters
    if (std::strchr("\"*,/:;<>?\\", c)) return false;
    if (c == '.') {
      if (dot >= 0 || i == 0 || i > 8) return false;
      dot = static_cast<int>(i);
    }
  }
  if (dot < 0) return len <= 8;
  return len - dot - 1 <= 3;
}

bool CFS_Entry_Name_Reserved(const char* name) {
  if (!name) return false;
  // Only the part before the dot is compared, so NUL.TXT counts as NUL.
  size_t base = strcspn(name, ".");
  static const char* const kDevices[] = {"NUL", "CON", "PRN", "AUX"};
  for (const char* d : kDevices)
    if (base == 3 && strncasecmp(name, d, 3) == 0) return true;
  if (base == 4 && (strncasecmp(name, "LPT", 3) == 0 || strncasecmp(name, "COM", 3) == 0)) {
    char n = name[3];
    if (strncasecmp(name, "LPT", 3) == 0) return n >= '1' && n <= '9';
    return n >= '1' && n <= '4';
  }
  return false;
}
