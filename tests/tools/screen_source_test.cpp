// Screen sources and their code page 437 text.
#include "tools/screen_source.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/term/screen_writer.h"
#include "tools/cp437_text.h"

namespace {

TEST(Cp437Text, AgreesWithTheScreenWritersGlyphs) {
  // Two tables written apart: a slip in either shows here.
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(Cp437_To_Utf8(static_cast<uint8_t>(code)), Cp437_Utf8(static_cast<uint8_t>(code)))
        << "code " << code;
    std::string back, error;
    // The way back has to give the same single byte, so two codes sharing one glyph would fail
    // here: one of them would come back as the other.
    ASSERT_TRUE(Utf8_To_Cp437(Cp437_To_Utf8(static_cast<uint8_t>(code)), &back, &error)) << error;
    EXPECT_EQ(back, std::string(1, static_cast<char>(code)));
  }
}

TEST(Cp437Text, RefusesWhatTheCodePageCannotShow) {
  std::string out, error;
  EXPECT_FALSE(Utf8_To_Cp437("ok \xE2\x82\xAC", &out, &error));  // euro sign
  // The three bytes carry the bits 0010, 000010 and 101100, which join to 0x20AC. The message
  // names the code point, not its bytes.
  EXPECT_NE(error.find("U+20AC"), std::string::npos);
  EXPECT_FALSE(Utf8_To_Cp437("\xE2\x95", &out, &error));  // cut-off sequence
  // Code 9 draws a glyph in code page 437, so a raw tab is refused instead of turning into that
  // glyph.
  EXPECT_FALSE(Utf8_To_Cp437("tab\there", &out, &error));
}

// The line numbers expected further down count from the # line as 1, so a line added or removed
// here shifts them.
const char kSource[] =
    "# a two by three screen\n"
    "screen 4\n"
    "position 24 77\n"
    "size 2 3\n"
    "attribute 17\n"
    "legend\n"
    ". 17 text\n"
    "F 1D frame\n"
    "chars\n"
    "|┌─┐|\n"
    "|│ ↑|\n"
    "attributes\n"
    "|FFF|\n"
    "|F.F|\n"
    "end\n";

TEST(ScreenSource, ReadsHeaderGlyphsAndAttributes) {
  Screen_Source s;
  std::string error;
  ASSERT_TRUE(Parse_Screen_Source(kSource, &s, &error)) << error;
  EXPECT_EQ(s.number, 4);
  // The attribute is read as hexadecimal, position and size as decimal.
  EXPECT_EQ((std::vector<int>{s.row, s.col, s.height, s.width, s.attr}),
            (std::vector<int>{24, 77, 2, 3, 0x17}));
  // Rows follow one another without a gap: the arrow at row 1, column 2 lands at 1 * 3 + 2 = 5.
  // Width counts glyphs, not UTF-8 bytes.
  EXPECT_EQ(s.chars, (std::vector<uint8_t>{0xDA, 0xC4, 0xBF, 0xB3, ' ', 0x18}));
  EXPECT_EQ(s.attrs, (std::vector<uint8_t>{0x1D, 0x1D, 0x1D, 0x1D, 0x17, 0x1D}));
}

TEST(ScreenSource, MistakesNameTheirLine) {
  const std::string good = kSource;
  auto with = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    // The text in from must occur in the source; otherwise find gives npos and replace throws.
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const struct {
    const char* what;
    std::string text;
    const char* line;
  } cases[] = {
      {"row too short", with("|│ ↑|", "|│↑|"), "line 11:"},
      {"row without bars", with("|│ ↑|", "│ ↑ "), "line 11:"},
      {"letter not in the legend", with("|F.F|", "|FxF|"), "line 14:"},
      {"missing end", with("\nend\n", "\n"), "line 14:"},
      {"rows before the size", with("size 2 3\n", ""), "line 8:"},
      {"bad attribute", with("attribute 17", "attribute 1G"), "line 5:"},
      {"glyph outside the code page", with("|│ ↑|", "|│ €|"), "line 11:"},
  };
  for (const auto& c : cases) {
    Screen_Source s;
    std::string error;
    EXPECT_FALSE(Parse_Screen_Source(c.text, &s, &error)) << c.what;
    EXPECT_EQ(error.rfind(c.line, 0), 0u) << c.what << ": " << error;
  }
}

}  // namespace
