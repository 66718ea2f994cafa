/*
 * Drives View_Model with viewer commands over a file in a stored container and checks the rows
 * shown, the bells, the known page marks and the bytes decoded. Open builds the container and the
 * model and gives the first Home, so each test starts on the first page with no bell rung. Bells
 * and decoded bytes are running totals, so costs are taken as differences. The whole suite runs
 * once for each container format.
 */
#include "viewer/view_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/tree/file_list_stored.h"
#include "tests/viewer/page_starts.h"

namespace {

std::string Line(int i) {
  char line[24];
  std::snprintf(line, sizeof line, "line %04d", i);
  return line;
}

// Printable bytes without line ends, so every 132 bytes make one line.
std::string Letters(size_t n) {
  std::string text(n, ' ');
  // The i / 26 term shifts the pattern every 26 letters, so neighbouring rows differ. Row 0 starts
  // with 'A', while row 1, at offset 132, gives (924 + 5) % 26 = 19, a 'T'.
  for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('A' + (i * 7 + i / 26) % 26);
  return text;
}

class View_Model_Test : public ::testing::TestWithParam<CFS_Format> {
 protected:
  void TearDown() override {
    // The model works on the container, so it has to go before the container is closed.
    model_.reset();
    if (container_) CFS_Close_Container(container_);
  }

  // A container holding TOP\TEXT.TXT with data, and the model over it,
  // after the command loop's first Home.
  View_Model& Open(const std::string& data) {
    top_ = StoredDir{"TOP", {{"TEXT.TXT", data}}, {}};
    container_ = Stored_Container(CFS_KIND_TREE, top_, GetParam());
    EXPECT_NE(container_, nullptr);
    Stored_First_File found = Stored_Find_First_File(container_);
    EXPECT_EQ(found.entry.size, static_cast<int32_t>(data.size()));
    model_ = std::make_unique<View_Model>(container_, found.content, found.entry);
    EXPECT_TRUE(model_->Ready());
    // A file that fits on one page answers kPageAtEnd, a longer one kPageMore. This first Home
    // loads the page and rings no bell, unlike a Home given when the first page is already up.
    int home = model_->Command(kViewHome);
    EXPECT_TRUE(home == kPageMore || home == kPageAtEnd) << home;
    return *model_;
  }

  StoredDir top_;
  CFS_Container* container_ = nullptr;
  std::unique_ptr<View_Model> model_;
};

TEST_P(View_Model_Test, EmptyFileBellsOnEveryMovement) {
  View_Model& m = Open("");
  EXPECT_EQ(m.Page(1).flags, kPageFirst | kPageLast);
  for (View_Command c : {kViewUp, kViewDown, kViewPgUp, kViewPgDn, kViewHome, kViewEnd})
    m.Command(c);
  // The only page is both first and last, so each of the six movements has nowhere to go and rings
  // once.
  EXPECT_EQ(m.Bells(), 6);
  for (int row = 0; row < kViewRows; ++row) EXPECT_EQ(m.Shown(row), "");
}

TEST_P(View_Model_Test, FifteenLinesAreOnePage) {
  View_Model& m = Open(Stored_Numbered_Text(15));
  EXPECT_EQ(m.Page(1).flags, kPageFirst | kPageLast);
  for (int row = 0; row < kViewRows; ++row) EXPECT_EQ(m.Shown(row), Line(row));
  for (View_Command c : {kViewPgDn, kViewDown, kViewEnd, kViewHome, kViewPgUp, kViewUp})
    m.Command(c);
  EXPECT_EQ(m.Bells(), 6);
  EXPECT_EQ(m.Shown(0), Line(0));
}

TEST_P(View_Model_Test, PageEndingAtTheByteLimit) {
  // 1980 bytes fill 15 full lines exactly; 20 more make a second page that
  // starts inside a 128-byte block.
  std::string text = Letters(2000);
  View_Model& m = Open(text.substr(0, 1980));
  EXPECT_EQ(m.Page(1).flags, kPageFirst | kPageLast);
  EXPECT_EQ(m.Shown(14), text.substr(14 * 132, 132));
  // Open overwrites container_ without closing it, so the first model and container are dropped by
  // hand before the second Open.
  TearDown();

  View_Model& two = Open(text);
  EXPECT_EQ(two.Page(1).flags, kPageFirst);
  // After Home, Page(1) is the page on screen and Page(2) the one after it; once End has moved on,
  // Page(0) holds the page before.
  EXPECT_EQ(two.Page(2).flags, kPageLast);
  EXPECT_EQ(two.Command(kViewEnd), kPageAtEnd);
  EXPECT_EQ(two.Shown(0), text.substr(1980));
  EXPECT_EQ(two.Shown(1), "");
  EXPECT_EQ(two.Page(0).lines[0], text.substr(0, 132));
  EXPECT_EQ(two.Command(kViewPgUp), kPageMore);
  EXPECT_EQ(two.Shown(0), text.substr(0, 132));
  EXPECT_EQ(two.Bells(), 0);
}

// 100 lines: pages start at lines 0, 15, ..., 90; the last has 10 lines.
TEST_P(View_Model_Test, PageMovementsOverManyPages) {
  View_Model& m = Open(Stored_Numbered_Text(100));
  struct Step {
    View_Command command;
    int first_line;
    int bells;
  };
  // Each step goes on from the one above, and bells is the running total. A movement that cannot
  // go further keeps the line and adds one. Near the end, Up from 90 shows 89, Down returns to 90
  // and PgUp then lands on 75, so scrolling by a line does not upset the page positions.
  const Step steps[] = {
      {kViewPgDn, 15, 0}, {kViewPgDn, 30, 0}, {kViewPgUp, 15, 0}, {kViewPgUp, 0, 0},
      {kViewPgUp, 0, 1},  {kViewHome, 0, 2},  {kViewEnd, 90, 2},  {kViewEnd, 90, 3},
      {kViewPgDn, 90, 4}, {kViewDown, 90, 5}, {kViewPgUp, 75, 5}, {kViewPgUp, 60, 5},
      {kViewPgDn, 75, 5}, {kViewPgDn, 90, 5}, {kViewHome, 0, 5},  {kViewPgDn, 15, 5},
      {kViewEnd, 90, 5},  {kViewUp, 89, 5},   {kViewDown, 90, 5}, {kViewPgUp, 75, 5},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "command " << int{s.command} << " to " << s.first_line);
    int result = m.Command(s.command);
    EXPECT_TRUE(result == kPageMore || result == kPageAtEnd || result == kPageAtHome) << result;
    EXPECT_EQ(m.Shown(0), Line(s.first_line));
    EXPECT_EQ(m.Bells(), s.bells);
  }
}

TEST_P(View_Model_Test, LinesScrollAcrossPages) {
  View_Model& m = Open(Stored_Numbered_Text(100));
  for (int i = 1; i <= 40; ++i) {
    m.Command(kViewDown);
    ASSERT_EQ(m.Shown(0), Line(i));
    ASSERT_EQ(m.Shown(14), Line(i + 14));
  }
  EXPECT_EQ(m.Last_Draw(), kDrawScrollUp);
  for (int i = 39; i >= 0; --i) {
    m.Command(kViewUp);
    ASSERT_EQ(m.Shown(0), Line(i));
  }
  EXPECT_EQ(m.Bells(), 0);
  m.Command(kViewUp);
  EXPECT_EQ(m.Bells(), 1);
}

TEST_P(View_Model_Test, ShiftBellsAtEitherSide) {
  View_Model& m = Open(Stored_Numbered_Text(3));
  m.Command(kViewRight);
  EXPECT_EQ(m.Shift(), kShiftRight);
  // There are two positions, so the second Right and the second Left find no room and ring one
  // bell each.
  m.Command(kViewRight);
  m.Command(kViewLeft);
  EXPECT_EQ(m.Shift(), 0);
  m.Command(kViewLeft);
  EXPECT_EQ(m.Bells(), 2);
}

TEST_P(View_Model_Test, EndScansOnceAndMovesBackWithoutRescanning) {
  std::string text = Stored_Numbered_Text(3000);  // 33000 bytes, 200 pages
  View_Model& m = Open(text);
  uint64_t before = m.Decoded();
  m.Command(kViewEnd);
  EXPECT_EQ(m.Shown(0), Line(2985));
  uint64_t scan = m.Decoded() - before;
  // The content once, from the block of the last page known, and the two
  // pages shown at the end.
  EXPECT_GE(scan, text.size() - 2 * 165);
  // The extra allows for the two pages shown at the end, each with up to one more block because a
  // page can start inside a block.
  EXPECT_LE(scan, text.size() + 2 * (kPageBytes + kCfsBlock));
  EXPECT_EQ(m.Marks(), 200U);

  // Allows for two page loads. It is far below the 33000 bytes of the text, so a movement that
  // scanned again would exceed it.
  const uint64_t page_cost = 2 * (kPageBytes + kCfsBlock);
  before = m.Decoded();
  m.Command(kViewPgUp);
  EXPECT_EQ(m.Shown(0), Line(2970));
  EXPECT_LE(m.Decoded() - before, page_cost);
  before = m.Decoded();
  m.Command(kViewHome);
  EXPECT_EQ(m.Shown(0), Line(0));
  EXPECT_LE(m.Decoded() - before, page_cost);
  before = m.Decoded();
  m.Command(kViewEnd);  // every mark is known: no second scan
  EXPECT_EQ(m.Shown(0), Line(2985));
  EXPECT_LE(m.Decoded() - before, page_cost);
}

TEST_P(View_Model_Test, StoppedEndScanKeepsThePageAndResumes) {
  View_Model& m = Open(Stored_Numbered_Text(300));
  int polls = 0;
  // The callback is asked during the scan and stops it at the fifth call. The view stays on the
  // first page, and a count of exactly 5 shows that it is not asked again after saying stop.
  EXPECT_EQ(m.Command(kViewEnd, [&] { return ++polls == 5; }), kPageMore);
  EXPECT_EQ(polls, 5);
  EXPECT_EQ(m.Shown(0), Line(0));
  EXPECT_EQ(m.Command(kViewEnd, [] { return false; }), kPageAtEnd);
  EXPECT_EQ(m.Shown(0), Line(285));
  EXPECT_EQ(m.Page(1).flags & kPageLast, kPageLast);
}

// More than two of the scan's 1 MiB blocks, so the decoding runs ahead on
// its own thread: long runs, tabs, and a CR LF split by a block's edge.
std::string Several_Blocks() {
  std::string text;
  // The longest line is 9 + 1 + 300 + 2 = 312 bytes, so stopping 400 short of the edge keeps the
  // text inside the first block. Otherwise the unsigned subtraction for the padding below would
  // wrap round.
  for (int i = 0; text.size() < (1u << 20) - 400; ++i)
    text += Line(i) + (i % 7 == 0 ? "\t" + Letters(300) : "") + "\r\n";
  text += Letters((1u << 20) - 1 - text.size()) + "\r\n";  // CR last in the block, LF first
  // The first tab after 131 letters has its stop at 136, past the width, so these lines wrap at a
  // tab.
  while (text.size() < (3u << 20) + 5000)
    text += Letters(131) + "\t\t" + Stored_Numbered_Text(3) + "\n";
  return text;
}

TEST_P(View_Model_Test, EndOverSeveralBlocksMarksThePagesThePageReaderFinds) {
  const std::string text = Several_Blocks();
  ASSERT_EQ(text.substr((1u << 20) - 1, 2), "\r\n");
  const std::vector<size_t> starts = Reader_Starts(text);
  View_Page last;
  int32_t rest = static_cast<int32_t>(text.size() - starts.back());
  // The expected last page is split straight from the text at the final start, without using the
  // model.
  Split_Lines(&last, reinterpret_cast<const uint8_t*>(text.data()) + starts.back(), &rest, true);

  View_Model& m = Open(text);
  int polls = 0;
  EXPECT_EQ(m.Command(kViewEnd, [&] { return ++polls == 3000; }), kPageMore);
  const size_t known = m.Marks();
  // The stop must fall partway: some marks beyond the first, but not all of them, or the resumed
  // scan would not be tested.
  ASSERT_GT(known, 1U);
  ASSERT_LT(known, starts.size());
  // The next End goes on from the last mark known, not from the start.
  uint64_t before = m.Decoded();
  EXPECT_EQ(m.Command(kViewEnd, [] { return false; }), kPageAtEnd);
  // The marks follow the order of starts, so starts[known - 1] is where scanning resumes. Only the
  // bytes from there on, plus two page loads, may be decoded.
  EXPECT_LE(m.Decoded() - before, text.size() - starts[known - 1] + 2 * (kPageBytes + kCfsBlock));
  EXPECT_EQ(m.Marks(), starts.size());
  for (int row = 0; row < kViewRows; ++row) EXPECT_EQ(m.Shown(row), last.lines[row]) << row;
}

INSTANTIATE_TEST_SUITE_P(Formats, View_Model_Test,
                         ::testing::Values(CFS_FORMAT_LEGACY, CFS_FORMAT_SECURE),
                         [](const auto& format) {
                           // Test names must be unique within the suite, so a third format would
                           // need a name of its own here.
                           return format.param == CFS_FORMAT_LEGACY ? "Legacy" : "Secure";
                         });

}  // namespace
