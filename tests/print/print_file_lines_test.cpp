#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos/dos_faults.h"
#include "print/print_listings.h"
#include "tests/print/listing_fixture.h"

namespace {

class Abort_After final : public Abort_Poll {
 public:
  explicit Abort_After(int polls) : left_(polls) {}
  bool Stop_Requested() override { return --left_ < 0; }

 private:
  int left_;
};

class Print_File : public Listing_Test {
 protected:
  // TOP\TEXT.TXT holding data; the stream stands at its content.
  FILE* Store(const std::string& data) {
    top = StoredDir{"TOP", {{"TEXT.TXT", data}}, {}};
    Make(CFS_KIND_TREE, top);
    Stored_First_File found = Stored_Find_First_File(container);
    start = found.content;
    size = static_cast<int32_t>(data.size());
    FILE* stream = CFS_Container_Stream(container);
    EXPECT_EQ(0, fseeko(stream, start, SEEK_SET));
    return stream;
  }
  // Every line the reader gives for data.
  std::vector<std::string> Lines(const std::string& data) {
    FILE* stream = Store(data);
    CFS_Print_Reader_Reset();
    std::vector<std::string> lines;
    char line[kPrintLineSize + 1];
    int length = 0;
    while (CFS_Read_Line(line, kPrintLineSize, stream, start, size, &length))
      lines.emplace_back(line, static_cast<size_t>(length));
    return lines;
  }
  // What one copy sends: the reset, the centred bold heading, each line
  // from the left limit, and new lines to the end of the 66-line page.
  static std::string Copy(const std::vector<std::string>& printed) {
    std::string heading = "Contents of File: TOP\\TEXT.TXT";
    // 30 characters and 3 new lines centred in 160 hics: 68.5 hics from the
    // line start, that is 68 spaces and half a hic.
    std::string out = "\033F" + std::string(68, ' ') + "\033E" + heading + "\033F" + New_Lines(3);
    for (const std::string& line : printed) out += "     " + line + "\n\r";
    return out + New_Lines(66 - 3 - static_cast<int>(printed.size()));
  }
  StoredDir top;
  int64_t start = 0;
  int32_t size = 0;
};

struct Read_Case {
  const char* what;
  std::string data;
  std::vector<std::string> lines;
};

TEST_P(Print_File, ReaderCutsLongLinesAndEndsTheLast) {
  const std::string x125(125, 'x');
  const Read_Case cases[] = {
      {"last line without line end", "one\r\ntwo", {"one\r\n", "two\r\n"}},
      {"300 characters: 125, 125 and 50",
       std::string(300, 'x') + "\r\n",
       {x125 + "\r\n", x125 + "\r\n", std::string(50, 'x') + "\r\n"}},
      {"128 with the line end is one line",
       std::string(126, 'x') + "\r\n",
       {std::string(126, 'x') + "\r\n"}},
      {"129 with the line end is cut", std::string(127, 'x') + "\r\n", {x125 + "\r\n", "xx\r\n"}},
      {"127 at the end without line end", std::string(127, 'x'), {x125 + "\r\n", "xx\r\n"}},
      {"empty lines", "\n\n", {"\n", "\n"}},
      {"NUL bytes are characters", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
      {"empty file", "", {}},
  };
  for (const Read_Case& c : cases) {
    EXPECT_EQ(c.lines, Lines(c.data)) << c.what;
    CFS_Close_Container(container);
    container = nullptr;
  }
}

// Lines of every length from 0 to 299 (LF only): with the CR LF of the cut
// lines taken out, the lines give back the content byte for byte.
TEST_P(Print_File, ReaderLosesAndRepeatsNothing) {
  std::string data;
  for (int n = 0; n < 300; ++n) {
    for (int i = 0; i < n; ++i) data += static_cast<char>('a' + (n + i) % 26);
    data += '\n';
  }
  std::string joined;
  for (const std::string& line : Lines(data)) {
    ASSERT_LE(line.size(), 128u);
    bool cut = line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0;
    joined += cut ? line.substr(0, line.size() - 2) : line;
  }
  EXPECT_EQ(data, joined);
}

TEST_P(Print_File, ThreeCopiesWithControlBytesAsBlanks) {
  FILE* stream = Store("a\007b\033c\td\v\r\nlast");
  Open(Listing_Def());
  bool aborted = true;
  EXPECT_TRUE(CFS_Print_Content(stream, "TOP\\TEXT.TXT", 3, size, &aborted, Print_Job{}));
  EXPECT_FALSE(aborted);
  // The tab goes from 10.5 hics to the stop at 20: nine spaces.
  std::string copy = Copy({"a b c" + std::string(9, ' ') + "d\v\r", "last\r"});
  EXPECT_EQ(copy + copy + copy + "\033F", Sent());
}

// A form feed in the text ends the page there; the copy's own form feed
// then fills the next page.
TEST_P(Print_File, FormFeedInTheTextPassesToTheEngine) {
  FILE* stream = Store("one\ftwo\r\n");
  Open(Listing_Def());
  bool aborted = true;
  EXPECT_TRUE(CFS_Print_Content(stream, "TOP\\TEXT.TXT", 1, size, &aborted, Print_Job{}));
  std::string heading = Copy({});
  heading.resize(heading.size() - 2 * 63);  // up to the first line
  EXPECT_EQ(heading + "     one" + New_Lines(63) + "     two\r" + New_Lines(66) + "\033F", Sent());
}

TEST_P(Print_File, LongLinePrintsInThreePieces) {
  std::string line(300, 'x');
  FILE* stream = Store(line + "\r\n");
  Open(Listing_Def());
  bool aborted = true;
  EXPECT_TRUE(CFS_Print_Content(stream, "TOP\\TEXT.TXT", 1, size, &aborted, Print_Job{}));
  std::string x125(125, 'x');
  EXPECT_EQ(Copy({x125 + "\r", x125 + "\r", std::string(50, 'x') + "\r"}) + "\033F", Sent());
}

// An abort ends the job cleanly: the lines sent so far, the page ended,
// the printer reset.
TEST_P(Print_File, AbortEndsTheJobCleanly) {
  FILE* stream = Store("one\r\ntwo\r\nthree\r\n");
  Open(Listing_Def());
  Abort_After abort(1);  // the poll before the second line
  Print_Job job;
  job.abort = &abort;
  bool aborted = false;
  EXPECT_FALSE(CFS_Print_Content(stream, "TOP\\TEXT.TXT", 2, size, &aborted, job));
  EXPECT_TRUE(aborted);
  EXPECT_EQ(Copy({"one\r"}) + "\033F", Sent());
}

TEST_P(Print_File, NothingIsPrintedWithoutAReadyPrinter) {
  FILE* stream = Store("text\r\n");
  bool aborted = true;
  EXPECT_FALSE(CFS_Print_Content(stream, "TOP\\TEXT.TXT", 1, size, &aborted, Print_Job{}));
  Open(Listing_Def());
  Print_Job refused;
  refused.ready = [] { return false; };
  EXPECT_FALSE(CFS_Print_Content(stream, "TOP\\TEXT.TXT", 1, size, &aborted, refused));
  EXPECT_EQ("", Sent());
  // No copies is success with nothing but the resets.
  EXPECT_TRUE(CFS_Print_Content(stream, "TOP\\TEXT.TXT", 0, size, &aborted, Print_Job{}));
  EXPECT_EQ("\033F", Sent());
}

TEST_P(Print_File, DeviceThatRefusesBytesFailsThePrint) {
  FILE* stream = Store("text\r\n");
  Open(Listing_Def());
  Fail_From_Write(1);
  bool aborted = true;
  EXPECT_FALSE(CFS_Print_Content(stream, "TOP\\TEXT.TXT", 1, size, &aborted, Print_Job{}));
  EXPECT_FALSE(aborted);
}

// A content that cannot be read to its end is no successful print, though
// its page is ended and the printer reset.
TEST_P(Print_File, UnreadableContentFailsThePrint) {
  FILE* stream = Store(std::string(300, 'x') + "\r\n");
  Open(Listing_Def());
  Dos_InjectFault(Dos_Call::kRead, 2, EIO);
  bool aborted = true;
  EXPECT_FALSE(CFS_Print_Content(stream, "TOP\\TEXT.TXT", 1, size, &aborted, Print_Job{}));
  EXPECT_TRUE(Dos_FaultFired());
  Dos_ClearFaults();
  EXPECT_FALSE(aborted);
  EXPECT_EQ(Copy({std::string(125, 'x') + "\r"}) + "\033F", Sent());
}

INSTANTIATE_TEST_SUITE_P(Formats, Print_File,
                         ::testing::Values(CFS_FORMAT_LEGACY, CFS_FORMAT_SECURE), Format_Name);

}  // namespace
