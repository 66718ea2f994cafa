/*
 * Prints a failed property with its place and aborts, and hands each input to the readers through
 * one temporary file, emptied and refilled per call, so a stream holds its input only until the
 * next call.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdlib>

void Fuzz_Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fuzz property failed: %s\n", file, line, what);
  std::abort();
}

FILE* Fuzz_Stream(const uint8_t* data, size_t size) {
  static FILE* file = std::tmpfile();
  if (!file) Fuzz_Fail("tmpfile()", __FILE__, __LINE__);
  // rewind drops what the last reader left buffered and its error state.
  std::rewind(file);
  if (ftruncate(fileno(file), 0) != 0) Fuzz_Fail("ftruncate", __FILE__, __LINE__);
  if (size && std::fwrite(data, 1, size, file) != size) Fuzz_Fail("fwrite", __FILE__, __LINE__);
  if (std::fflush(file) != 0) Fuzz_Fail("fflush", __FILE__, __LINE__);
  std::rewind(file);
  return file;
}
