// The krumble coding in both directions and the screen file reader.
#include "ui/screen_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/bios/console.h"
#include "tests/support/build_dir.h"
#include "ui/key_lines.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes int values so that characters and numbers above 127 can be mixed in one list. Each is
// converted to a byte.
Bytes B(std::initializer_list<int> v) {
  return Bytes(v.begin(), v.end());
}
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes Str(const std::string& s) {
  return Bytes(s.begin(), s.end());
}
// The parentheses matter: braces would make a list of the two values instead of n copies of one.
Bytes Same(int n, uint8_t b) {
  return Bytes(n, b);
}
// Values wrap after 255. Up to 256 bytes no value occurs twice, so the encoder finds nothing to
// repeat and must write literals.
Bytes Counting(int n) {
  Bytes v(n);
  for (int i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

// An entry whose planes are copies of the given bytes.
struct Planes {
  NVW_Screen e;
  Planes(const Bytes& chars, const Bytes& attrs = {}) {
    e.char_plane = chars;
    e.attr_plane = attrs;
    // The byte counts are 16 bits wide, so a plane built here must stay below 65536 bytes.
    e.nc = static_cast<uint16_t>(chars.size());
    e.na = static_cast<uint16_t>(attrs.size());
  }
};

// Characters of the decoded cells; unreached cells stay '.'.
std::string DecodeChars(const Bytes& plane, long count, long image_size = -1) {
  // A negative size means an image of exactly count cells. A larger one adds cells past the count,
  // whose '.' shows whether the decoder wrote too far.
  std::vector<Cell> image(image_size < 0 ? count : image_size, Cell{'.', 0x07});
  Planes p(plane);
  NVW_NEW_un_krumble(image.data(), count, &p.e, kPlaneChars);
  std::string s;
  for (const Cell& c : image) s.push_back(static_cast<char>(c.ch));
  return s;
}

struct DecodeCase {
  const char* what;
  Bytes plane;
  long count;
  std::string want;
};

TEST(Unkrumble, DecodesTheCommandForms) {
  // C0h, 80h and E0h carry a small number in their low bits: the literal length, the pattern
  // length or the number of commands in a group. A repeat count R follows for the last two. A0h
  // holds R in two bytes, high byte first, so 1, 0 is 256. In the group case "x" once and "y" once
  // are run three times, which fills 6 of the 8 cells.
  const DecodeCase cases[] = {
      {"end byte leaves the rest as created", B({0xC2, 'A', 'B', 0, 0xC1, 'X'}), 5, "AB..."},
      {"no end byte: the buffer's end ends the plane", Cat(B({0xC2}), Str("AB")), 4, "AB.."},
      {"group E2h R=3 repeats a pattern and a literal", B({0xE2, 3, 0x81, 1, 'x', 0xC1, 'y'}), 8,
       "xyxyxy.."},
      {"A0h form with R=256 fills 256 cells", B({0xA1, 1, 0, 'z'}), 260,
       std::string(256, 'z') + "...."},
      {"40h literal of 32", Cat(B({0x40, 32}), Str(std::string(32, 'L'))), 33,
       std::string(32, 'L') + "."},
      {"60h literal of 256", Cat(B({0x60, 1, 0}), Str(std::string(256, 'M'))), 256,
       std::string(256, 'M')},
      {"80h pattern of three bytes", B({0x83, 2, 'a', 'b', 'c'}), 6, "abcabc"},
      {"pattern with R=0 writes nothing", B({0x81, 0, 'q', 0xC1, 'r'}), 2, "r."},
      {"literal cut short by the buffer is not used", B({0xC5, 'a', 'b'}), 5, "....."},
      {"pattern without its count byte", B({0xC1, 'a', 0x81}), 3, "a.."},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(DecodeChars(c.plane, c.count), c.want) << c.what;
  }
}

TEST(Unkrumble, StopsExactlyAtTheCellCount) {
  // The image is larger than the window; nothing past count may change.
  EXPECT_EQ(DecodeChars(B({0x81, 10, 'q'}), 4, 8), "qqqq....");
  // The count also cuts inside a literal, and in the group below inside a pattern: 200 times 200
  // times "xy" is asked for, and decoding stops after the fifth cell, an x.
  EXPECT_EQ(DecodeChars(B({0xC5, 'a', 'b', 'c', 'd', 'e'}), 3, 6), "abc...");
  EXPECT_EQ(DecodeChars(B({0xE1, 200, 0x82, 200, 'x', 'y'}), 5, 7), "xyxyx..");
  // Data going on after the count is never read.
  Console_Reset();
  // The last byte lies in the range that is reported as corrupted, so the empty transcript proves
  // that it was not looked at.
  EXPECT_EQ(DecodeChars(B({0xC2, 'a', 'b', 0x20}), 2, 3), "ab.");
  EXPECT_EQ(Con_Transcript(), "");
}

TEST(Unkrumble, AttributePlaneFillsAttributesOnly) {
  // The characters are set beforehand, so the comparison shows both that the attributes arrived
  // and that the characters stayed.
  std::vector<Cell> image(3, Cell{'c', 0x07});
  Planes p({}, B({0x81, 2, 0x1E, 0xC1, 0x4F}));
  NVW_NEW_un_krumble(image.data(), 3, &p.e, kPlaneAttrs);
  EXPECT_EQ(image[0], (Cell{'c', 0x1E}));
  EXPECT_EQ(image[1], (Cell{'c', 0x1E}));
  EXPECT_EQ(image[2], (Cell{'c', 0x4F}));
}

TEST(Unkrumble, CorruptedCommandsPrintTheCountAndStop) {
  // The printed count is the number of cells written before the bad command: one after the literal
  // 'a', none for a group that starts with another group. Cells already decoded are kept, and the
  // valid command after the bad one is not run.
  struct Case {
    const char* what;
    Bytes plane;
    std::string want_cells, want_out;
  } cases[] = {
      {"20h-3Fh", B({0xC1, 'a', 0x3F, 0xC1, 'b'}), "a..",
       "NVW_NEW_un_krumble:Corrupted data format count=1\n"},
      {"group inside a group", B({0xE1, 2, 0xE1, 2, 0xC1, 'a'}), "...",
       "NVW_NEW_un_krumble:Corrupted data format count=0\n"},
  };
  for (const Case& c : cases) {
    Console_Reset();
    EXPECT_EQ(DecodeChars(c.plane, 3), c.want_cells) << c.what;
    EXPECT_EQ(Con_Transcript(), c.want_out) << c.what;
  }
}

// Encodes a character plane and returns the bytes.
Bytes Encode(const Bytes& cells) {
  std::vector<Cell> image(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) image[i].ch = cells[i];
  NVW_Screen e;
  const int n = NVW_krumble(image.data(), static_cast<long>(image.size()), &e, kPlaneChars);
  // Only the first nc bytes count as the encoded plane, so the comparison is limited to them. The
  // return value must be that same number.
  Bytes out(e.char_plane.begin(), e.char_plane.begin() + e.nc);
  EXPECT_EQ(n, e.nc);
  return out;
}

TEST(Krumble, WritesTheShortestForms) {
  // A one-cell pattern takes 3 bytes, so three equal cells gain nothing and four save one. A run
  // of 300 is written as 1, 44, since 256 + 44 = 300. In the last mixed case 4 cells go to the
  // first pattern, 2 times 5 to the second and 1 to the literal, which makes the 15 cells.
  const struct {
    const char* what;
    Bytes cells, want;
  } cases[] = {
      {"80 blanks and AB", Cat(Same(80, ' '), Str("AB")), B({0x81, 80, ' ', 0xC2, 'A', 'B', 0})},
      {"three alike do not pay for a pattern", Str("AAA"), B({0xC3, 'A', 'A', 'A', 0})},
      {"four alike do", Str("AAAA"), B({0x81, 4, 'A', 0})},
      {"two-byte pattern", Str("ABABAB"), B({0x82, 3, 'A', 'B', 0})},
      {"R of 256 and more takes the A0h form", Same(300, 'A'), B({0xA1, 1, 44, 'A', 0})},
      {"literal of 32 takes the 40h form", Counting(32),
       Cat(Cat(B({0x40, 32}), Counting(32)), B({0}))},
      {"literal of 256 takes the 60h form", Counting(256),
       Cat(Cat(B({0x60, 1, 0}), Counting(256)), B({0}))},
      // The 5-cell pattern covers more, but is not shorter than the 4 cells
      // the 1-cell pattern already takes.
      {"a longer pattern must be shorter than the best run", Str("AAAABAAAABAAAAB"),
       B({0x81, 4, 'A', 0x85, 2, 'B', 'A', 'A', 'A', 'A', 0xC1, 'B', 0})},
      {"empty plane", {}, B({0})},
  };
  for (const auto& c : cases) EXPECT_EQ(Encode(c.cells), c.want) << c.what;
}

TEST(Krumble, SplitsLiteralRunsAt32767) {
  const Bytes cells = [] {
    Bytes v(40000);
    // The values repeat only after 256 cells, and the expected output holds literals alone, so a
    // repeat this far apart must not become a pattern.
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i);
    return v;
  }();
  const Bytes out = Encode(cells);
  // Each of the two runs has a 3-byte head, and one end byte closes the plane. The lengths are
  // stored high byte first: 7FFFh is 32767 and 1C41h is 7233, together 40000.
  ASSERT_EQ(out.size(), 3 + 32767 + 3 + 7233 + 1u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 3), B({0x60, 0x7F, 0xFF}));
  EXPECT_EQ(Bytes(out.begin() + 3 + 32767, out.begin() + 6 + 32767), B({0x60, 0x1C, 0x41}));
  EXPECT_EQ(out.back(), 0);
}

TEST(Krumble, RoundTripsRandomPlanes) {
  // A fixed seed gives the same planes on each run, so a failing round can be repeated.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 300; ++round) {
    const long count = std::uniform_int_distribution<long>(0, 2500)(rng);
    // Odd rounds use at most 4 different values, which gives many accidental repeats, while even
    // rounds may use up to 256.
    const int alphabet = std::uniform_int_distribution<int>(1, round % 2 ? 4 : 256)(rng);
    std::vector<Cell> image(count);
    for (Cell& c : image) {
      // Runs of equal cells so that patterns of all lengths occur.
      if (!(&c != image.data() && rng() % 3)) {
        // Taken for the first cell, which has nothing before it to copy, and otherwise about one
        // time in three.
        c.ch = static_cast<uint8_t>(rng() % alphabet);
        c.attr = static_cast<uint8_t>(rng() % alphabet);
      } else {
        // Copies a cell from 1 to 30 places back. Near the start the distance is limited to the
        // cells that exist: cell 5 looks back 1 to 5 places, so the pointer stays inside the
        // image.
        c = *(&c - 1 - (rng() % std::min<long>(&c - image.data(), 30)));
      }
    }
    NVW_Screen e;
    // Even a plane of no cells is written with its end byte, so the length is above zero for a
    // count of 0 as well.
    ASSERT_GT(NVW_krumble(image.data(), count, &e, kPlaneChars), 0);
    ASSERT_GT(NVW_krumble(image.data(), count, &e, kPlaneAttrs), 0);
    std::vector<Cell> back(count, Cell{0, 0});
    NVW_NEW_un_krumble(back.data(), count, &e, kPlaneChars);
    NVW_NEW_un_krumble(back.data(), count, &e, kPlaneAttrs);
    EXPECT_TRUE(back == image) << "round " << round << ", " << count << " cells";
  }
}

// A two-screen file in memory.
Bytes SampleFile() {
  FILE* f = std::tmpfile();
  // The cell counts must match the sizes set below: 3 x 2 is 6 and 4 x 1 is 4.
  std::vector<Cell> a(6, Cell{'a', 0x17}), b(4, Cell{'b', 0x30});
  Screen_Table t;
  t.screens.resize(2);
  std::vector<NVW_Screen>& s = t.screens;
  s[0].row = 1, s[0].col = 2, s[0].width = 3, s[0].height = 2, s[0].attr = 0x17;
  s[1].row = 24, s[1].col = 0, s[1].width = 4, s[1].height = 1, s[1].attr = 0x30;
  NVW_krumble(a.data(), 6, &s[0], kPlaneChars);
  NVW_krumble(a.data(), 6, &s[0], kPlaneAttrs);
  NVW_krumble(b.data(), 4, &s[1], kPlaneChars);
  NVW_krumble(b.data(), 4, &s[1], kPlaneAttrs);
  EXPECT_EQ(NVW_WriteScreens(f, &t), 1);
  // After writing, the stream stands at the end of the file, so its position is the size. This has
  // to be taken before the rewind.
  Bytes data(std::ftell(f));
  std::rewind(f);
  EXPECT_EQ(std::fread(data.data(), 1, data.size(), f), data.size());
  std::fclose(f);
  return data;
}

int ReadBytes(const Bytes& data, Screen_Table** slot) {
  FILE* f = std::tmpfile();
  if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
  // Returns to the start, and C also requires such a repositioning between writing and reading on
  // one stream.
  std::rewind(f);
  const int ok = NVW_ReadScreenStream(f, slot);
  std::fclose(f);
  return ok;
}

TEST(ScreenFile, WritesTheRecordLayout) {
  const Bytes data = SampleFile();
  // Count, then Nc, Na, row, column, width, height, attribute, planes.
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 11), B({2, 0, 4, 0, 4, 0, 1, 2, 3, 2, 0x17}));
  EXPECT_EQ(Bytes(data.begin() + 11, data.begin() + 19), B({0x81, 6, 'a', 0, 0x81, 6, 0x17, 0}));
}

TEST(ScreenFile, ReadsWhatWasWritten) {
  Screen_Table* t = nullptr;
  ASSERT_EQ(ReadBytes(SampleFile(), &t), 1);
  ASSERT_EQ(t->count(), 2);
  const NVW_Screen& s = t->screens[1];
  EXPECT_EQ((std::vector<int>{s.row, s.col, s.width, s.height, s.attr}),
            (std::vector<int>{24, 0, 4, 1, 0x30}));
  EXPECT_EQ(Bytes(s.char_plane.begin(), s.char_plane.begin() + s.nc), B({0x81, 4, 'b', 0}));
  EXPECT_EQ(t->screens[0].window, nullptr);
  NVW_FreeScreens(t);
}

TEST(ScreenFile, ShortFileGivesNoTableAtAnyLength) {
  const Bytes data = SampleFile();
  // The file has 2 + 2 x (9 + 8) = 36 bytes, so this tries the lengths 0 to 35. A file whose first
  // screen is complete but whose second is cut must also give nothing, not a table of one screen.
  for (size_t n = 0; n < data.size(); ++n) {
    Screen_Table* t = nullptr;
    EXPECT_EQ(ReadBytes(Bytes(data.begin(), data.begin() + n), &t), 0) << n << " bytes";
    EXPECT_EQ(t, nullptr) << n << " bytes";
  }
}

TEST(ScreenFile, ReadingReplacesTheOldTable) {
  Screen_Table* t = nullptr;
  ASSERT_EQ(ReadBytes(SampleFile(), &t), 1);
  // The smallest one-screen file: one byte per plane, a single cell, and planes that consist of
  // the end byte. The slot still holds the first table at this call, and the count of 1 shows that
  // it was replaced and not added to.
  ASSERT_EQ(ReadBytes(B({1, 0, 1, 0, 1, 0, 0, 0, 1, 1, 7, 0, 0}), &t), 1);
  EXPECT_EQ(t->count(), 1);
  NVW_FreeScreens(t);
}

TEST(ScreenFile, FreeingTheProgramTableClearsItsSlot) {
  ASSERT_EQ(ReadBytes(SampleFile(), &NVW_Table), 1);
  // The pointer is passed by value, so the function itself has to notice that it was given the
  // program's table and clear the global.
  NVW_FreeScreens(NVW_Table);
  EXPECT_EQ(NVW_Table, nullptr);
}

TEST(ScreenFile, MissingFileAndMissingSlotFail) {
  // Starts as null so that the check after the failed read shows that no half-made table was
  // stored.
  Screen_Table* t = nullptr;
  EXPECT_EQ(NVW_ReadScreens("C:\\NO\\SUCH\\CFS_C.NVW", &t), 0);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(NVW_ReadScreens("cfs_c.nvw", nullptr), 0);
}

// The screen file built from data/screens for the product.
class ProductScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    FILE* f = std::fopen(Build_File("cfs_c.nvw").c_str(), "rb");
    ASSERT_NE(f, nullptr) << "cfs_c.nvw is built into the build folder";
    ASSERT_EQ(NVW_ReadScreenStream(f, &table_), 1);
    std::fclose(f);
  }
  // If SetUp failed before the table was read, this still runs and passes null.
  void TearDown() override { NVW_FreeScreens(table_); }

  std::vector<Cell> Decode(int n) {
    const NVW_Screen& s = table_->screens[n];
    // Starting from zero in both bytes makes gaps visible: a cell that one of the planes does not
    // reach keeps a 0, which the coverage test looks for. The cells are in row order, so row r and
    // column c are at r * width + c.
    std::vector<Cell> image(s.width * s.height, Cell{0, 0});
    NVW_NEW_un_krumble(image.data(), static_cast<long>(image.size()), &s, kPlaneChars);
    NVW_NEW_un_krumble(image.data(), static_cast<long>(image.size()), &s, kPlaneAttrs);
    return image;
  }

  Screen_Table* table_ = nullptr;
};

TEST_F(ProductScreens, HoldsEveryScreenTheProgramUsesAllOnTheScreen) {
  ASSERT_EQ(table_->count(), kKeyLineScreensEnd);
  Console_Reset();
  for (int n = 0; n < table_->count(); ++n) {
    const NVW_Screen& s = table_->screens[n];
    EXPECT_LE(s.row + s.height, 25) << "screen " << n;
    EXPECT_LE(s.col + s.width, 80) << "screen " << n;
    for (const Cell& c : Decode(n)) {
      ASSERT_TRUE(c.ch != 0 && c.attr != 0) << "screen " << n << " has cells its planes miss";
    }
  }
  // Decoding reports bad data only as console text, so an empty transcript is the proof that no
  // plane was corrupted.
  EXPECT_EQ(Con_Transcript(), "");
}

TEST_F(ProductScreens, ScreensSitWhereTheProgramUsesThem) {
  // Positions and sizes are fixed here because other code places text by them. Screen 17, for
  // example, covers rows 6 to 17 and columns 2 to 76, the limits the message window tests count
  // on.
  const struct {
    int n, row, col, height, width;
  } places[] = {
      {10, 0, 0, 25, 80},   // main menu frame
      {12, 11, 13, 7, 52},  // input panels: prompt row 1, field row 3
      {17, 6, 2, 12, 75},   // message frame around the 8 x 73 area at 9,3
      {15, 4, 2, 19, 76},   // viewer frame around the 15 x 74 view at 7,3
      {7, 4, 2, 3, 75},     // title window
      {2, 6, 2, 17, 75},    // tree frame around the 13 x 73 view at 7,3
      {3, 6, 2, 17, 75},   {4, 6, 2, 17, 75},
  };
  for (const auto& p : places) {
    const NVW_Screen& s = table_->screens[p.n];
    EXPECT_EQ((std::vector<int>{s.row, s.col, s.height, s.width}),
              (std::vector<int>{p.row, p.col, p.height, p.width}))
        << "screen " << p.n;
  }
}

TEST_F(ProductScreens, MainMenuRowIsFreeForTheBar) {
  const std::vector<Cell> image = Decode(10);
  // Leaves out columns 0 and 79, the two outer cells of the 80-column row. The 78 cells between
  // must be blanks in attribute 17h.
  for (int col = 1; col < 79; ++col) {
    EXPECT_EQ(image[2 * 80 + col], (Cell{' ', 0x17})) << "column " << col;
  }
}

}  // namespace
