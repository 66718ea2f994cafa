#include "viewer/page_counter.h"

#include <bit>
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
    if (mask != 0) return k + static_cast<size_t>(std::countr_zero(mask));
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

#if defined(__SSE2__)
// Bit k of each set when p[k] is that byte.
struct Specials {
  uint64_t tab = 0, lf = 0, cr = 0;
};

uint64_t Bits(__m128i v, uint8_t c) {
  __m128i hit = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c)));
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
}

Specials Find_Specials(const uint8_t* p) {
  Specials s;
  for (int q = 0; q < 4; ++q) {
    __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + static_cast<ptrdiff_t>(16) * q));
    s.tab |= Bits(v, kTab) << (16 * q);
    s.lf |= Bits(v, kLf) << (16 * q);
    s.cr |= Bits(v, kCr) << (16 * q);
  }
  return s;
}
#endif

}  // namespace

size_t Page_Counter::Take_Run(size_t n) {
  // A run wraps every 132 columns; when it fills the page's last row, the
  // page ends where that row does.
  size_t total = static_cast<size_t>(column_) + n;
  auto rows_left = static_cast<size_t>(kViewRows - row_);
  size_t wraps = total / kViewColumns;
  if (wraps >= rows_left) {
    size_t took = rows_left * kViewColumns - static_cast<size_t>(column_);
    row_ = kViewRows;
    column_ = 0;
    return took;
  }
  row_ += static_cast<int>(wraps);
  column_ = static_cast<int>(total % kViewColumns);
  return n;
}

#if defined(__SSE2__)
// One search per 64 bytes instead of one per line: most lines are short.
size_t Page_Counter::Window(const uint8_t* p) {
  constexpr size_t kWindow = 64;
  Specials s = Find_Specials(p);
  // Mostly: no tab, every CR right before an LF, the page goes on. Each
  // line end then takes one row, and only the first line may reach the
  // wrap, since the others lie within the window.
  if (s.tab == 0 && (s.cr == 0 || ((s.cr << 1) == s.lf && (s.cr >> 63) == 0))) {
    if (s.lf == 0) {
      if (column_ + static_cast<int>(kWindow) < kViewColumns) {
        column_ += static_cast<int>(kWindow);
        return kWindow;
      }
    } else {
      int lines = std::popcount(s.lf);
      int first = std::countr_zero(s.lf | s.cr);
      if (column_ + first < kViewColumns && row_ + lines < kViewRows) {
        row_ += lines;
        column_ = std::countl_zero(s.lf);  // the bytes after the last LF
        return kWindow;
      }
    }
  }
  uint64_t mask = s.tab | s.lf | s.cr;
  size_t pos = 0;
  while (mask != 0) {
    auto k = static_cast<size_t>(std::countr_zero(mask));
    if (k > pos) {
      pos += Take_Run(k - pos);
      if (row_ == kViewRows) return pos;
    }
    uint8_t c = p[k];
    if (c == kTab) return pos;  // the byte loop knows tabs
    Next_Row();
    pos = k + 1;
    mask &= mask - 1;
    if (c == kCr) {
      if (pos == kWindow) {
        after_cr_ = true;
        return pos;
      }
      if (p[pos] == kLf) {
        ++pos;
        mask &= mask - 1;
      }
    }
    if (row_ == kViewRows) return pos;
  }
  if (pos < kWindow) pos += Take_Run(kWindow - pos);
  return pos;
}
#endif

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
#if defined(__SSE2__)
    if (n - i >= 64) {
      i += Window(bytes + i);
      // A window stops before a tab, or where the page or the bytes end.
      if (i == n || after_cr_ || row_ == kViewRows || bytes[i] != kTab) continue;
    }
#endif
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
      i += Take_Run(Plain_Run(bytes + i, n - i));
    }
  }
  return i;
}
