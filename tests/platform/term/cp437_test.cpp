#include "platform/term/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/term/key_decoder.h"
#include "platform/term/screen_writer.h"

namespace {

TEST(Cp437, GlyphsOfKnownCharacters) {
  const struct {
    uint8_t ch;
    const char* utf8;
  } kCases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x03, "♥"}, {0x0F, "☼"}, {0x10, "►"},
      {0x1F, "▼"}, {0x20, " "}, {0x41, "A"}, {0x7E, "~"}, {0x7F, "⌂"},
      {0x80, "Ç"}, {0x9E, "₧"}, {0xB3, "│"}, {0xC9, "╔"}, {0xD9, "┘"},
      {0xDB, "█"}, {0xE1, "ß"}, {0xE6, "µ"}, {0xFE, "■"}, {0xFF, "\xc2\xa0"},
  };
  for (const auto& c : kCases) EXPECT_STREQ(Cp437_Utf8(c.ch), c.utf8) << int(c.ch);
}

// Every character has its own glyph (00h and 20h both show as a blank).
TEST(Cp437, AllGlyphsDistinct) {
  std::set<std::string> seen;
  for (int ch = 1; ch < 256; ++ch) seen.insert(Cp437_Utf8(static_cast<uint8_t>(ch)));
  EXPECT_EQ(seen.size(), 255u);
}

// What the screen shows in the upper half can be typed or pasted back.
TEST(Cp437, UpperHalfRoundTripsThroughTheDecoder) {
  for (int ch = 0x80; ch < 256; ++ch) {
    std::string utf8 = Cp437_Utf8(static_cast<uint8_t>(ch));
    KeyDecoder d;
    std::vector<PcKey> out;
    d.feed(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), 0, out);
    ASSERT_EQ(out.size(), 1u) << ch;
    EXPECT_EQ(out[0], (PcKey{static_cast<uint8_t>(ch), 0})) << ch;
  }
}

TEST(Cp437, CodePointLookup) {
  EXPECT_EQ(Cp437_FromCodePoint('A'), 'A');
  EXPECT_EQ(Cp437_FromCodePoint(0x2500), 0xC4);
  EXPECT_EQ(Cp437_FromCodePoint(0x20AC), -1);  // euro sign
  EXPECT_EQ(Cp437_FromCodePoint(0x263A), -1);  // control-code glyphs are output only
}

}  // namespace
