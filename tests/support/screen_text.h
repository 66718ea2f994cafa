#pragma once
#include <cstdint>
#include <string>

// Reading the 80x25 cell screen in tests.

// Characters of a screen row (CP437 bytes), or a part of it.
std::string Screen_Text(int row, int col = 0, int len = 80);
uint8_t Screen_Attr(int row, int col);
// True when every cell of the span has this attribute.
bool Screen_AttrIs(int row, int col, int len, uint8_t attr);
// The whole screen as 25 lines, for failure messages.
std::string Screen_Dump();
// Row and column where text first appears, or false.
bool Screen_Find(const std::string& text, int* row, int* col);
