#pragma once
// UTF-8 source text to code page 437 for the data tools: every CP437 glyph,
// including the symbols shown for the control codes (so a source may draw
// arrows as the characters 18h to 1Bh).
#include <cstdint>
#include <string>

// The CP437 code of a Unicode code point; -1 when the code page has none.
int Cp437_Code(uint32_t cp);

// Converts UTF-8 text. False (with a message naming the byte offset) for
// malformed UTF-8 or a character CP437 cannot show.
bool Utf8_To_Cp437(const std::string& utf8, std::string* out, std::string* error);

// The UTF-8 form of one CP437 code (00h gives a blank).
std::string Cp437_To_Utf8(uint8_t code);
