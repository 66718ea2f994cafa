#pragma once
#include <cstdint>

// Code page 437, the character set of the PC screen. Cp437_Utf8 (the glyph of
// one character) is declared in screen_writer.h.

// The CP437 character showing code point cp: ASCII as it is, 80h-FFh by glyph;
// -1 when the code page has no such character.
int Cp437_FromCodePoint(uint32_t cp);
