// The screen file from damaged or hostile bytes: the table reader, and the
// krumble decoder over planes the reader hands it.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "platform/term/headless_terminal.h"
#include "tests/fuzz/fuzz_support.h"
#include "ui/screen_file.h"

namespace {

// Cells past the decoded ones, which the decoder must never touch.
constexpr int kGuard = 16;
constexpr Cell kUntouched{0xA5, 0x5A};

void Setup_Once() {
  static bool done = false;
  if (done) return;
  done = true;
  // The decoder reports corrupted data on the console; a started BIOS takes
  // it into the cell screen instead of the fuzzer's standard output.
  static HeadlessTerminal terminal;
  Bios_Attach(&terminal);
  Bios_Start();
}

// An entry whose two planes are exact-size heap copies, so a read past the
// plane is a read past an allocation.
struct Owned_Planes {
  NVW_Screen entry;
  Owned_Planes(const uint8_t* chars, size_t nc, const uint8_t* attrs, size_t na) {
    entry.char_plane.assign(chars, chars + nc);
    entry.attr_plane.assign(attrs, attrs + na);
    entry.char_plane.shrink_to_fit();
    entry.attr_plane.shrink_to_fit();
    entry.nc = static_cast<uint16_t>(nc);
    entry.na = static_cast<uint16_t>(na);
  }
};

// Decodes both planes into `count` cells and checks the guard behind them.
std::vector<Cell> Decode(const NVW_Screen& entry, long count) {
  std::vector<Cell> image(static_cast<size_t>(count) + kGuard, kUntouched);
  NVW_NEW_un_krumble(image.data(), count, &entry, kPlaneChars);
  NVW_NEW_un_krumble(image.data(), count, &entry, kPlaneAttrs);
  for (size_t i = static_cast<size_t>(count); i < image.size(); ++i)
    FUZZ_REQUIRE(image[i] == kUntouched);
  image.resize(static_cast<size_t>(count));
  return image;
}

// The raw bytes as a plane of a full screen and of a short window; what
// comes out must survive the encoder and decoder unchanged.
void Decode_Raw(const uint8_t* data, size_t size) {
  size_t n = size < 0xFFFF ? size : 0xFFFF;
  size_t half = n / 2;
  Owned_Planes raw(data, n, data + half, n - half);
  const long counts[] = {kScreenRows * kScreenCols, 1 + static_cast<long>(size % 97)};
  for (long count : counts) {
    std::vector<Cell> image = Decode(raw.entry, count);
    NVW_Screen again;
    FUZZ_REQUIRE(NVW_krumble(image.data(), count, &again, kPlaneChars) > 0);
    FUZZ_REQUIRE(NVW_krumble(image.data(), count, &again, kPlaneAttrs) > 0);
    std::vector<Cell> copy(static_cast<size_t>(count), kUntouched);
    NVW_NEW_un_krumble(copy.data(), count, &again, kPlaneChars);
    NVW_NEW_un_krumble(copy.data(), count, &again, kPlaneAttrs);
    FUZZ_REQUIRE(copy == image);
  }
}

// The file as start-up reads it: every screen is decoded as Show_Screen
// decodes it, and writing the table back gives the bytes that were read.
void Read_Table(const uint8_t* data, size_t size) {
  FILE* f = Fuzz_Stream(data, size);
  Screen_Table* table = nullptr;
  if (!NVW_ReadScreenStream(f, &table)) {
    FUZZ_REQUIRE(table == nullptr);
    return;
  }
  FUZZ_REQUIRE(table != nullptr && table->count() >= 0);
  off_t used = ftello(f);
  FUZZ_REQUIRE(used >= 2 && static_cast<size_t>(used) <= size);
  // Hundreds of 255x255 screens fit in a few kilobytes; decoding all of
  // them would slow the search without reaching new code.
  long budget = 1L << 18;
  for (int i = 0; i < table->count(); ++i) {
    const NVW_Screen& s = table->screens[i];
    FUZZ_REQUIRE(s.char_plane.size() == s.nc && s.attr_plane.size() == s.na);
    const long cells = static_cast<long>(s.width) * s.height;
    if (cells > budget) continue;
    budget -= cells;
    Decode(s, cells);
  }
  char* written = nullptr;
  size_t written_size = 0;
  FILE* out = open_memstream(&written, &written_size);
  FUZZ_REQUIRE(out != nullptr);
  FUZZ_REQUIRE(NVW_WriteScreens(out, table) == 1);
  std::fclose(out);
  FUZZ_REQUIRE(written_size == static_cast<size_t>(used));
  FUZZ_REQUIRE(std::memcmp(written, data, written_size) == 0);
  std::free(written);
  NVW_FreeScreens(table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup_Once();
  Decode_Raw(data, size);
  Read_Table(data, size);
  // The console keeps a transcript; it must not grow over a long run.
  Console_Reset();
  return 0;
}
