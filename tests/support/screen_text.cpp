/*
 * Reads characters and attributes cell by cell through Video_At; the dump and the search are built
 * on Screen_Text.
 */
#include "tests/support/screen_text.h"

#include "platform/bios/video.h"

std::string Screen_Text(int row, int col, int len) {
  std::string s;
  // Stops at the right edge: column 78 with length 80 gives two characters.
  for (int c = col; c < col + len && c < kScreenCols; ++c)
    s += static_cast<char>(Video_At(row, c).ch);
  return s;
}

uint8_t Screen_Attr(int row, int col) {
  return Video_At(row, col).attr;
}

bool Screen_AttrIs(int row, int col, int len, uint8_t attr) {
  // Not clipped, so the caller keeps the span on the screen.
  for (int c = col; c < col + len; ++c)
    if (Video_At(row, c).attr != attr) return false;
  return true;
}

std::string Screen_Dump() {
  std::string s;
  for (int r = 0; r < kScreenRows; ++r) s += Screen_Text(r) + "\n";
  return s;
}

bool Screen_Find(const std::string& text, int* row, int* col) {
  for (int r = 0; r < kScreenRows; ++r) {
    // One byte per cell makes the offset the column. Text running over two rows is not found.
    size_t at = Screen_Text(r).find(text);
    if (at != std::string::npos) {
      if (row) *row = r;
      if (col) *col = static_cast<int>(at);
      return true;
    }
  }
  return false;
}
