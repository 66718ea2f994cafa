#pragma once
// Pieces shared by the fuzz targets.
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The entry point every fuzz target defines (libFuzzer's, or the corpus replay's).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A property that must hold for every input. A failure aborts, so libFuzzer
// keeps the input as a crash and the corpus replay fails; assert() would be
// compiled out of the ordinary build.
#define FUZZ_REQUIRE(cond) ((cond) ? (void)0 : Fuzz_Fail(#cond, __FILE__, __LINE__))
[[noreturn]] void Fuzz_Fail(const char* what, const char* file, int line);

// A real file holding exactly these bytes, positioned at 0. The readers size
// it and seek in it as in a file on disk (a memory stream refuses seeks past
// its end, which would hide faults). One file, reused by every call.
FILE* Fuzz_Stream(const uint8_t* data, size_t size);
