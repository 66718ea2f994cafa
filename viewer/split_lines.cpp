/*
 * Cuts up to 15 rows from the bytes in one pass, keeping nothing between calls. Rows it does not
 * reach are left as they were, so the page must be emptied first.
 */
#include "viewer/split_lines.h"

namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kVt = 0x0B;
constexpr uint8_t kFf = 0x0C;
constexpr uint8_t kCr = 0x0D;

}  // namespace

int Split_Lines(View_Page* page, const uint8_t* bytes, int32_t* count, bool store) {
  const uint8_t* p = bytes;
  int32_t left = *count;
  char line[kViewColumns + 1];
  for (int row = 0; row < kViewRows && left > 0; ++row) {
    int column = 0;
    while (column < kViewColumns && left > 0) {
      uint8_t c = *p;
      if (c == kTab) {
        int stop = (column / 8 + 1) * 8;
        // From column 128 on the next stop would be 136, past the edge: the tab is not taken and
        // opens the next row, as 8 blanks.
        if (stop > kViewColumns) break;
        while (column < stop) line[column++] = ' ';
        ++p;
        --left;
        continue;
      }
      if (c == kCr) {
        ++p;
        --left;
        if (left > 0 && *p == kLf) {
          ++p;
          --left;
        }
        break;
      }
      if (c == kLf) {
        ++p;
        --left;
        break;
      }
      line[column++] = (c < 0x20 && c != kVt && c != kFf) ? ' ' : static_cast<char>(c);
      ++p;
      --left;
    }
    if (store) page->lines[row].assign(line, static_cast<size_t>(column));
  }
  *count = left;
  return 0;
}
