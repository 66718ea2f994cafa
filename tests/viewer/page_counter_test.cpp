/*
 * Checks that Page_Counter, which sees a text in pieces, finds the same page starts as
 * Reader_Starts, which splits it page by page. Counter_Starts feeds the counter and collects
 * offsets, and the test compares the two lists for each text at several piece sizes. The counter
 * must carry its state between calls, so the size of the pieces may not change the result.
 */
#include "viewer/page_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/viewer/page_starts.h"

namespace {

// The same from the counter, fed in pieces of `piece` bytes.
std::vector<size_t> Counter_Starts(const std::string& text, size_t piece) {
  // The first page starts at 0 even in an empty text, and Reader_Starts begins its list the same
  // way.
  std::vector<size_t> starts{0};
  auto bytes = reinterpret_cast<const uint8_t*>(text.data());
  Page_Counter counter;
  for (size_t at = 0; at < text.size(); at += piece) {
    size_t n = std::min(piece, text.size() - at);
    size_t i = 0;
    // One piece can hold several page ends. Feed stops at an end, sets done and returns the bytes
    // it took, so the rest of the piece is fed again until no end is reported.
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

// Printable bytes without line ends.
std::string Letters(size_t n) {
  std::string text(n, ' ');
  for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('A' + i % 26);
  return text;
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
      // Long runs: several wraps in one run, pages ending inside a run.
      {"runs of many rows", Repeat(Letters(1000) + "\n", 20)},
      {"a run after a short start", "ab\n" + Letters(4000)},
      {"15 full rows then LF", Repeat(Letters(size_t{132} * 15) + "\n", 5)},
      {"a lone CR last of 64 bytes", Repeat(Letters(63) + "\r", 100)},
      {"runs of 15 to 17 before CR LF",
       Repeat(Letters(15) + "\r\n" + Letters(16) + "\r\n" + Letters(17) + "\r\n", 80)},
      {"tabs at the wrap",
       Repeat(Letters(131) + "\t" + Letters(124) + "\t" + Letters(132) + "\tx\r\n", 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<size_t> expected = Reader_Starts(c.text);
    // Fifteen lines fit on one page, so that text needs only the start at 0. The others must give
    // more than one start, or the comparison below would prove little.
    EXPECT_GT(expected.size(), c.what == std::string("exactly 15 lines") ? 0U : 1U);
    // Pieces of one byte part every CR from its LF, 15 to 17 fall on either side of 16 bytes, and
    // the last size feeds the whole text at once.
    for (size_t piece : {size_t{1}, size_t{7}, size_t{15}, size_t{16}, size_t{17}, size_t{128},
                         size_t{1000}, c.text.size()})
      EXPECT_EQ(Counter_Starts(c.text, piece), expected) << "pieces of " << piece;
  }
}

}  // namespace
