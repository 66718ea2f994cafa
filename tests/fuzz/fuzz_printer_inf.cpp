// PRINTER.INF from damaged or hostile bytes: a refused file leaves the
// buffers alone; an accepted one names a definition that fits in a path and
// is kept byte for byte.
#include <cstring>

#include "print/printer_inf.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char dir[PRN_INF_DIR_SIZE], name[PRN_INF_NAME_SIZE];
  std::memset(dir, 0x5A, sizeof dir);
  std::memset(name, 0x5A, sizeof name);
  if (!PRN_Inf_Parse(data, size, dir, name)) {
    for (char c : dir) FUZZ_REQUIRE(c == 0x5A);
    for (char c : name) FUZZ_REQUIRE(c == 0x5A);
    return 0;
  }
  FUZZ_REQUIRE(size == PRN_INF_SIZE);
  size_t dir_len = strnlen(dir, sizeof dir), name_len = strnlen(name, sizeof name);
  FUZZ_REQUIRE(dir_len > 0 && dir_len < sizeof dir && dir[dir_len - 1] == '\\');
  FUZZ_REQUIRE(name_len >= 1 && name_len <= PRN_BASE_MAX);
  FUZZ_REQUIRE(std::strpbrk(name, "\\/:.*?") == nullptr);
  FUZZ_REQUIRE(dir_len + name_len + 3 < PRN_PATH_SIZE);
  uint8_t image[PRN_INF_SIZE];
  PRN_Inf_Image(dir, name, image);
  FUZZ_REQUIRE(std::memcmp(image, data, sizeof image) == 0);
  return 0;
}
