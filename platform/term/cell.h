#pragma once
#include <cstdint>

// One cell of the 80x25 text screen, as in PC video memory.
struct Cell {
  uint8_t ch = ' ';     // CP437 character
  uint8_t attr = 0x07;  // background high nibble, foreground low nibble, bit 7 blink
  bool operator==(const Cell&) const = default;
};

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

// Cursor as the BIOS keeps it; shape lines as on a CGA (0..7, 6-7 = underline).
struct CursorState {
  int row = 0;
  int col = 0;
  bool hidden = false;
  int top = 6;
  int bottom = 7;
  bool operator==(const CursorState&) const = default;
};
