/*
 * Checks how Split_Lines turns raw bytes into the display lines of one page. A table pairs input
 * bytes with the expected lines and the number of bytes left over, and one loop runs through it. A
 * second test covers the call that only measures and must not touch the page.
 */
#include "viewer/split_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Split_Case {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;  // the display lines, "" for absent ones
  int32_t left;                    // bytes not taken
};

std::string Repeat(char c, size_t n) {
  return std::string(n, c);
}

// A tab moves to the next multiple of 8. From column 129 that is 136, past the width of 132, so
// the tab goes to the next line as 8 blanks. The literal of control bytes is broken before "b"
// because a hex escape would take that letter as another digit.
std::vector<Split_Case> Split_Cases() {
  std::string wide = Repeat('a', 300);
  std::string many;
  // Sixteen lines are one more than a page holds, so "L15\n" stays behind: 4 bytes.
  for (int i = 0; i < 16; ++i) many += "L" + std::to_string(i) + "\n";
  return {
      {"empty", "", {}, 0},
      {"plain", "abc", {"abc"}, 0},
      {"tabs to stops of 8", "\tx\ty", {"        x       y"}, 0},
      {"tab at column 7", "1234567\tz", {"1234567 z"}, 0},
      {"tab past 132 starts the next line",
       Repeat('b', 129) + "\tc",
       {Repeat('b', 129), "        c"},
       0},
      {"tab to 128 fits", Repeat('b', 127) + "\tc", {Repeat('b', 127) + " c"}, 0},
      {"CR LF", "a\r\nb", {"a", "b"}, 0},
      {"lone CR", "a\rb", {"a", "b"}, 0},
      {"lone LF", "a\nb", {"a", "b"}, 0},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}, 0},
      {"blank lines are absent", "\n\nx", {"", "", "x"}, 0},
      {"control bytes as blanks",
       "a\x01\x08\x0E\x1F"
       "b",
       {"a    b"},
       0},
      {"vertical tab, form feed and high bytes kept",
       "\x0B\x0C\x7F\x80\xFF",
       {"\x0B\x0C\x7F\x80\xFF"},
       0},
      {"NUL as a blank", std::string("a\0b", 3), {"a b"}, 0},
      {"300 characters on three lines",
       wide,
       {Repeat('a', 132), Repeat('a', 132), Repeat('a', 36)},
       0},
      {"a full line then its CR LF ends one more line",
       Repeat('d', 132) + "\r\ne",
       {Repeat('d', 132), "", "e"},
       0},
      {"15 lines, the rest left",
       many,
       {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11", "L12", "L13",
        "L14"},
       4},
  };
}

TEST(Split_Lines, Table) {
  for (const Split_Case& c : Split_Cases()) {
    SCOPED_TRACE(c.what);
    View_Page page;
    // count goes in as the bytes available and comes back as the bytes not taken.
    auto count = static_cast<int32_t>(c.bytes.size());
    ASSERT_EQ(Split_Lines(&page, reinterpret_cast<const uint8_t*>(c.bytes.data()), &count, true),
              0);
    EXPECT_EQ(count, c.left);
    // The loop covers the whole page, so lines beyond the expected ones must be empty.
    for (size_t i = 0; i < page.lines.size(); ++i)
      EXPECT_EQ(page.lines[i], i < c.lines.size() ? c.lines[i] : "") << "line " << i;
  }
}

TEST(Split_Lines, MeasuringLeavesThePage) {
  View_Page page;
  page.lines[0] = "kept";
  std::string bytes = Repeat('x', 2000);
  auto count = static_cast<int32_t>(bytes.size());
  Split_Lines(&page, reinterpret_cast<const uint8_t*>(bytes.data()), &count, false);
  // A full page takes 15 * 132 = 1980 bytes, which leaves 20.
  EXPECT_EQ(count, 2000 - 15 * 132);
  EXPECT_EQ(page.lines[0], "kept");
}

}  // namespace
