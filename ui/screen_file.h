#pragma once
// The screen file: numbered pictures (character and attribute planes of a
// rectangular window), each plane compressed with the krumble run-length
// scheme, read at start-up into one program-wide table.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "kit/window.h"
#include "platform/term/cell.h"

// One screen of the table.
struct NVW_Screen {
  Window window = nullptr;  // the screen's own window, made on first use
  uint16_t nc = 0;          // bytes of the compressed character plane
  uint16_t na = 0;          // bytes of the compressed attribute plane
  uint8_t row = 0, col = 0, width = 0, height = 0;
  uint8_t attr = 0;  // window attribute, in force before the planes are filled in
  // The compressed planes; only their first nc and na bytes count.
  std::vector<uint8_t> char_plane;
  std::vector<uint8_t> attr_plane;
};

struct Screen_Table {
  std::vector<NVW_Screen> screens;
  int count() const { return static_cast<int>(screens.size()); }
};

// The program-wide slot of the screen table.
inline Screen_Table* NVW_Table = nullptr;

constexpr int kPlaneChars = 0;
constexpr int kPlaneAttrs = 1;

// Reads the screen file named by a DOS path into *slot. Once the file is
// open, an older table in the slot is released. 1 when the table was built;
// 0 when the file cannot be opened, memory runs out or the data ends early,
// and then no half table is left in the slot.
int NVW_ReadScreens(const char* dos_path, Screen_Table** slot);
// The same from an open stream (host files of tools and tests).
int NVW_ReadScreenStream(FILE* f, Screen_Table** slot);
// Releases every entry's planes and window, the entries and the table; the
// program-wide slot is cleared when it held this table.
void NVW_FreeScreens(Screen_Table* table);

// Decodes one plane of the entry into the character (plane 0) or attribute
// (plane 1) bytes of `count` cells of a window image, in row order. Cells the
// data does not reach keep what they had.
void NVW_NEW_un_krumble(Cell* image, long count, const NVW_Screen* entry, int plane);
// Encodes one plane of `count` cells into a new buffer of the entry (replacing
// the old one) and sets nc or na. Returns the length, 0 when out of memory or
// the plane does not fit a 16-bit length.
int NVW_krumble(const Cell* image, long count, NVW_Screen* entry, int plane);

// Writes a screen file: the number of screens, then each record. 1 on success.
int NVW_WriteScreens(FILE* f, const Screen_Table* table);
