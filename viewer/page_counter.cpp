#include "viewer/page_counter.h"

#include <cstring>

#include "viewer/view_page.h"

namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCr = 0x0D;

bool Ends_Run(uint8_t c) {
  return c == kTab || c == kLf || c == kCr;
}

// Leading bytes of p that take one column each (no tab or line end). Eight
// at a time while no byte of a word is below 0Eh: most text has none.
size_t Plain_Run(const uint8_t* p, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  size_t k = 0;
  while (k + 8 <= n) {
    uint64_t w = 0;
    std::memcpy(&w, p + k, 8);
    if (((w - kOnes * 0x0E) & ~w & kHigh) != 0) {
      for (size_t j = 0; j < 8; ++j)
        if (Ends_Run(p[k + j])) return k + j;
    }
    k += 8;
  }
  while (k < n && !Ends_Run(p[k])) ++k;
  return k;
}

}  // namespace

size_t Page_Counter::Feed(const uint8_t* bytes, size_t n, bool* done) {
  *done = false;
  size_t i = 0;
  while (i < n) {
    if (after_cr_) {
      after_cr_ = false;
      if (bytes[i] == kLf) {
        ++i;
        continue;
      }
    }
    if (row_ == kViewRows) {
      row_ = column_ = 0;
      *done = true;
      return i;
    }
    uint8_t c = bytes[i];
    if (c == kTab) {
      int stop = (column_ / 8 + 1) * 8;
      if (stop > kViewColumns) {
        Next_Row();  // the tab starts the next line
        continue;
      }
      column_ = stop;
      ++i;
    } else if (c == kCr) {
      ++i;
      Next_Row();
      after_cr_ = true;
      continue;
    } else if (c == kLf) {
      ++i;
      Next_Row();
      continue;
    } else {
      size_t room = static_cast<size_t>(kViewColumns - column_);
      size_t run = Plain_Run(bytes + i, n - i < room ? n - i : room);
      column_ += static_cast<int>(run);
      i += run;
    }
    if (column_ == kViewColumns) Next_Row();
  }
  return i;
}
