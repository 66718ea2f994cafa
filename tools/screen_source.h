#pragma once
// Readable screen sources (see docs/screens.md): a header with the screen's
// number, place, size and window attribute, a legend of attribute letters,
// the character rows as UTF-8 glyphs and the attribute rows as letters.
#include <cstdint>
#include <string>
#include <vector>

struct Screen_Source {
  int number = -1;
  int row = 0, col = 0, height = 0, width = 0;
  uint8_t attr = 0;
  std::vector<uint8_t> chars;  // height * width CP437 codes, row order
  std::vector<uint8_t> attrs;  // height * width attributes
};

// Parses one source; false with "line N: what" in *error.
bool Parse_Screen_Source(const std::string& text, Screen_Source* out, std::string* error);
