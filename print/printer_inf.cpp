/*
 * Converts between the two text buffers of a printer choice and the fixed 516-byte record kept on
 * disk. Packing copies both buffers unchecked, while parsing measures and checks both fields
 * before it writes to either output.
 */
#include "print/printer_inf.h"

#include <cstring>

namespace {

// Length of the text in a field, or -1 when the field holds no NUL.
long Text_Length(const uint8_t* field, size_t size) {
  const void* nul = std::memchr(field, 0, size);
  return nul ? static_cast<const uint8_t*>(nul) - field : -1;
}

bool Printable(const uint8_t* text, long n) {
  for (long i = 0; i < n; ++i)
    if (text[i] < 0x20 || text[i] == 0x7F) return false;
  return true;
}

bool Plain_Base_Name(const uint8_t* name, long n) {
  if (n < 1 || n > static_cast<long>(PRN_BASE_MAX) || !Printable(name, n)) return false;
  // The length ends before the NUL, so strchr never gets a zero byte, which it would find in every
  // string.
  for (long i = 0; i < n; ++i)
    if (std::strchr("\\/:.*?", name[i])) return false;
  return true;
}

}  // namespace

void PRN_Inf_Image(const char* pd_dir, const char* pd_name, uint8_t* image) {
  std::memcpy(image, pd_dir, PRN_INF_DIR_SIZE);
  std::memcpy(image + PRN_INF_DIR_SIZE, pd_name, PRN_INF_NAME_SIZE);
}

bool PRN_Inf_Parse(const uint8_t* data, size_t size, char* pd_dir, char* pd_name) {
  if (!data || size != PRN_INF_SIZE) return false;
  const uint8_t* dir = data;
  const uint8_t* name = data + PRN_INF_DIR_SIZE;
  long dir_len = Text_Length(dir, PRN_INF_DIR_SIZE);
  long name_len = Text_Length(name, PRN_INF_NAME_SIZE);
  if (dir_len < 1 || name_len < 0) return false;
  if (dir[dir_len - 1] != '\\' || !Printable(dir, dir_len)) return false;
  if (!Plain_Base_Name(name, name_len)) return false;
  // The 3 is ".pd", and >= keeps a byte for the NUL: 248 + 8 + 3 = 259 fits, 249 + 8 + 3 = 260 is
  // refused.
  if (static_cast<size_t>(dir_len + name_len) + 3 >= PRN_PATH_SIZE) return false;
  std::memcpy(pd_dir, dir, PRN_INF_DIR_SIZE);
  std::memcpy(pd_name, name, PRN_INF_NAME_SIZE);
  return true;
}
