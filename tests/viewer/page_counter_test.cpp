#include "viewer/page_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "viewer/split_lines.h"

namespace {

// Page starts as the page reader finds them: Split_Lines over at most one
// page's bytes from each start until a page takes every byte left.
std::vector<size_t> Reader_Starts(const std::string& text) {
  std::vector<size_t> starts{0};
  auto bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (;;) {
    size_t pos = starts.back();
    auto n = static_cast<int32_t>(std::min<size_t>(text.size() - pos, kPageBytes));
    int32_t rest = n;
    View_Page page;
    Split_Lines(&page, bytes + pos, &rest, false);
    if (rest == 0) return starts;
    starts.push_back(pos + static_cast<size_t>(n - rest));
  }
}

// The same from the counter, fed in pieces of `piece` bytes.
std::vector<size_t> Counter_Starts(const std::string& text, size_t piece) {
  std::vector<size_t> starts{0};
  auto bytes = reinterpret_cast<const uint8_t*>(text.data());
  Page_Counter counter;
  for (size_t at = 0; at < text.size(); at += piece) {
    size_t n = std::min(piece, text.size() - at);
    size_t i = 0;
    for (;;) {
      bool done = false;
      i += counter.Feed(bytes + at + i, n - i, &done);
      if (!done) break;
      starts.push_back(at + i);
    }
  }
  return starts;
}

std::string Repeat(const std::string& unit, size_t times) {
  std::string s;
  for (size_t i = 0; i < times; ++i) s += unit;
  return s;
}

TEST(Page_Counter, FindsThePagesThePageReaderFinds) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"short CR LF lines", Repeat("some text\r\n", 200)},
      {"lone CR and lone LF", Repeat("a\rb\nc\r\r\n\n", 150)},
      {"132 columns then CR LF", Repeat(std::string(132, 'x') + "\r\n", 40)},
      {"300-column lines", Repeat(std::string(300, 'y') + "\n", 30)},
      {"tabs up to the edge", Repeat(std::string(130, 'z') + "\t\t" + std::string(20, '\t'), 60)},
      {"control bytes and high bytes", Repeat("\x01\x0B\x0C\x1F\x80\xFF ab\r\n", 300)},
      {"a CR at a page's end", Repeat("line\r", 14) + Repeat("end\r\nline\r", 100)},
      {"no line end at all", std::string(5000, 'q')},
      {"exactly 15 lines", Repeat("fifteen\r\n", 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<size_t> expected = Reader_Starts(c.text);
    EXPECT_GT(expected.size(), c.what == std::string("exactly 15 lines") ? 0U : 1U);
    for (size_t piece : {size_t{1}, size_t{7}, size_t{128}, size_t{1000}, c.text.size()})
      EXPECT_EQ(Counter_Starts(c.text, piece), expected) << "pieces of " << piece;
  }
}

}  // namespace
