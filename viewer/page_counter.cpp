#include "viewer/page_counter.h"

#include <cstring>

#include "viewer/view_page.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCr = 0x0D;

bool Ends_Run(uint8_t c) {
  return c == kTab || c == kLf || c == kCr;
}

// Leading bytes of p that take one column each (no tab or line end).
size_t Plain_Run(const uint8_t* p, size_t n) {
  size_t k = 0;
#if defined(__SSE2__)
  const __m128i tab = _mm_set1_epi8(static_cast<char>(kTab));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCr));
  while (k + 16 <= n) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)),
                               _mm_cmpeq_epi8(v, cr));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return k + static_cast<size_t>(__builtin_ctz(mask));
    k += 16;
  }
#else
  // Eight at a time while no byte of a word is below 0Eh: most text has none.
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  while (k + 8 <= n) {
    uint64_t w = 0;
    std::memcpy(&w, p + k, 8);
    if (((w - kOnes * 0x0E) & ~w & kHigh) != 0) {
      for (size_t j = 0; j < 8; ++j)
        if (Ends_Run(p[k + j])) return k + j;
    }
    k += 8;
  }
#endif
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
      if (column_ == kViewColumns) Next_Row();
    } else if (c == kCr) {
      ++i;
      Next_Row();
      after_cr_ = true;
    } else if (c == kLf) {
      ++i;
      Next_Row();
    } else {
      // A run of one-column bytes wraps every 132 columns; it may fill the
      // page's last row, and then the page ends where that row does.
      size_t run = Plain_Run(bytes + i, n - i);
      size_t total = static_cast<size_t>(column_) + run;
      auto rows_left = static_cast<size_t>(kViewRows - row_);
      size_t wraps = total / kViewColumns;
      if (wraps >= rows_left) {
        i += rows_left * kViewColumns - static_cast<size_t>(column_);
        row_ = kViewRows;
        column_ = 0;
      } else {
        i += run;
        row_ += static_cast<int>(wraps);
        column_ = static_cast<int>(total % kViewColumns);
      }
    }
  }
  return i;
}
