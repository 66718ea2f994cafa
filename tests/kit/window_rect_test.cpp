// Text laid into rectangles of a window stays inside the window.
#include <gtest/gtest.h>

#include <string>

#include "kit/window.h"

namespace {

std::string Row(Window w, int r) {
  std::string s;
  for (int c = 0; c < w->cols; ++c) s += static_cast<char>(w->at(r, c).ch);
  return s;
}

// Both corners are inclusive: columns 2 to 4 hold three characters, so "abcdef" wraps into "abc"
// and "def". Columns 8 to 20 of a ten-column window leave just 8 and 9, so "ab" is written. A
// rectangle starting at column 12 or row 3 gives 0.
TEST(WindowRect, TextIsCutAtTheWindowAndARectangleOutsideWritesNothing) {
  struct Case {
    int top, left, bottom, right;
    int result;
    std::string row0, row1;
  } cases[] = {
      {0, 2, 1, 4, 1, "  abc     ", "  def     "},
      {1, 8, 1, 20, 1, "          ", "        ab"},
      {1, 12, 1, 20, 0, "          ", "          "},
      {3, 0, 4, 9, 0, "          ", "          "},
  };
  for (const Case& c : cases) {
    Window w = WN_Create(2, 10, 0x07);
    EXPECT_EQ(WN_PutRect(w, c.top, c.left, c.bottom, c.right, "abcdef", -1, -1, 0), c.result)
        << c.left;
    EXPECT_EQ(Row(w, 0), c.row0) << c.left;
    EXPECT_EQ(Row(w, 1), c.row1) << c.left;
    WN_Destroy(w);
  }
}

}  // namespace
