#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/term/cell.h"

// Text-mode windows: each has an image of cells of its own; displayed windows
// are stacked in display order and composed onto the screen.

// Screen location for displaying a window: display flag (colour), video page,
// row and column of the window's data area (its frame, if any, lies around it).
struct Win_Loc {
  int16_t disp = 1;
  int16_t page = 0;
  int16_t row = 0;
  int16_t col = 0;
};

// Frame record. Low five bits of `type`: 0 no frame, 16 single line frame.
// Bits above give the title placement (kTitle* below).
struct Win_Border {
  int16_t type = 0;
  uint8_t attr = 0x07;
  std::string top_title;
  std::string bottom_title;
  uint8_t top_attr = 0x07;
  uint8_t bottom_attr = 0x07;
};

constexpr int16_t kBorderNone = 0;
constexpr int16_t kBorderSingle = 16;
constexpr int16_t kBorderDouble = 17;
// Title placement bits: top title in bits 5-6, bottom title in bits 7-8.
constexpr int16_t kTitleTopLeft = 0x00, kTitleTopCentre = 0x20, kTitleTopRight = 0x40;
constexpr int16_t kTitleBottomLeft = 0x00, kTitleBottomCentre = 0x80, kTitleBottomRight = 0x100;

// Window options used by the programs.
constexpr int kOptDecorate = 6;      // 1: window takes part in decoration (shadow-free here)
constexpr int kOptHoldUpdates = 9;   // 1: screen updates held until set back to 0
constexpr int kOptCursorTrack = 11;  // 1: cursor follows text output
constexpr int kOptBit4 = 34;         // option bit 4 of the window
constexpr int kOptScrollLeft = 35, kOptScrollRight = 36, kOptScrollTop = 37, kOptScrollBottom = 38;
constexpr int kOptWrap = 41;  // 1: WN_Printf wraps long lines
constexpr int kOptCount = 64;

struct KWindow {
  int rows = 0;
  int cols = 0;
  uint8_t attr = 0x07;
  std::vector<Cell> image;  // rows * cols, row-major (empty for a virtual window)
  // A virtual window (WN_CreateVirtual) keeps only the rows written on it,
  // each only as long as its last written cell, so a large tree costs what
  // is drawn on it.
  bool ragged = false;
  std::unordered_map<int, std::vector<Cell>> lines;
  uint8_t blank_attr = 0x07;  // colour of the cells never written
  // Paints what is not stored (a menu's items, a tree's lines) over cells
  // [col, col + count) of row, which hold the stored cells on entry.
  void (*paint)(void* ctx, int row, int col, int count, Cell* cells) = nullptr;
  void* paint_ctx = nullptr;
  // Released together with the window (a tree window's menu).
  void* owner = nullptr;
  void (*release_owner)(void* owner) = nullptr;
  bool shown = false;
  Win_Loc loc;
  Win_Border border;
  // The part of the image that is displayed (a window may be larger than the screen).
  int view_rows = 0, view_cols = 0, view_row = 0, view_col = 0;
  // Text output position (WN_Printf) and the field cursor.
  int out_row = 0, out_col = 0;
  bool cursor_on = false;
  int cursor_row = 0, cursor_col = 0, cursor_top = 6, cursor_bottom = 7;
  int options[kOptCount] = {};

  Cell& at(int r, int c) {
    if (!ragged) return image[static_cast<size_t>(r) * cols + c];
    std::vector<Cell>& line = lines[r];
    if (c >= static_cast<int>(line.size())) line.resize(c + 1, Cell{' ', blank_attr});
    return line[c];
  }
  // The stored cell, without what a painter adds.
  Cell stored(int r, int c) const {
    if (!ragged) return image[static_cast<size_t>(r) * cols + c];
    auto it = lines.find(r);
    if (it == lines.end() || c >= static_cast<int>(it->second.size())) return Cell{' ', blank_attr};
    return it->second[c];
  }
  // Stored cells [col, col + count) of row r.
  void stored_row(int r, int col, int count, Cell* out) const {
    if (!ragged) {
      for (int k = 0; k < count; ++k) out[k] = image[static_cast<size_t>(r) * cols + col + k];
      return;
    }
    auto it = lines.find(r);
    int have = it == lines.end() ? 0 : static_cast<int>(it->second.size());
    for (int k = 0; k < count; ++k)
      out[k] = col + k < have ? it->second[col + k] : Cell{' ', blank_attr};
  }
  // The cell as it is shown.
  Cell get(int r, int c) const {
    Cell cell = stored(r, c);
    if (paint) paint(paint_ctx, r, c, 1, &cell);
    return cell;
  }
};
using Window = KWindow*;

// Kit error numbers (KT_Error).
constexpr int kErrNone = 0;
constexpr int kErrNoMemory = 1;
constexpr int kErrBadArgument = 2;
constexpr int kErrBadWindow = 3;
constexpr int kErrNotShown = 4;
constexpr int kErrTooBig = 5;
constexpr int kErrNotFound = 6;
constexpr int kErrNoItem = 7;
constexpr int kErrAlreadyShown = 8;  // display of a window already on display

int KT_Error();
void KT_SetError(int number);

Window WN_Create(int rows, int cols, uint8_t attr);
// A window larger than the screen (up to kVirtualMaxRows x 32767) that is
// shown through a view; only the cells written on it take memory.
constexpr int kVirtualMaxRows = 1 << 28;
Window WN_CreateVirtual(int rows, int cols, uint8_t attr);
void WN_Destroy(Window w);
// Displays the window at loc with a view of vh x vw cells starting at image
// row vr, column vc (0 = whole window), framed by border (may be null).
Window WN_Display(Window w, const Win_Loc* loc, int vh, int vw, int vr, int vc,
                  const Win_Border* border);
// Takes the window off the screen without destroying it.
int WN_Remove(Window w);
// Makes the window current (target of text output); null for none.
void WN_Select(Window w);
Window WN_Current();
// Puts a displayed window back on top and redraws it.
int WN_Restore(Window w);
// Copies its image to the screen (after direct changes to the image).
int WN_Refresh(Window w);
int WN_SetOption(Window w, int option, int value);
// 1 on success with *value set; 0 when the window is not valid.
int WN_GetOption(Window w, int option, int* value);
// Redraws the frame of a displayed window (after its attribute changed).
void WN_DrawBorder(Window w);
// Moves the view of a displayed window.
int WN_SetView(Window w, int view_row, int view_col);

// Text into the current window at (row, col); len 0 = whole text; fg/bg -1 =
// keep the cell's colours.
int WN_PutText(int row, int col, int len, const char* text, int fg, int bg, int options);
// Text laid into a rectangle of window w, wrapped at its right edge.
int WN_PutRect(Window w, int top, int left, int bottom, int right, const char* text, int fg, int bg,
               int options);
// Formatted output into the current window at its output position; scrolls.
int WN_Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Scrolls rows top..bottom, columns left..right of w up (n > 0) or down (n < 0).
int WN_ScrollRect(Window w, int top, int left, int bottom, int right, int n, uint8_t attr);
int WN_Scroll(Window w, int n);
// Fills the whole image with blanks in attribute attr.
void WN_Clear(Window w, uint8_t attr);

// Cursor for input fields: shown in window w at (row, col) when visible.
int WN_SetCursor(Window w, bool visible, int top, int bottom, int row, int col);

// Display order, bottom first (tests and the screen composition read it).
const std::vector<Window>& WN_DisplayList();
// Composes the screen from the desktop and the displayed windows.
void Kit_Compose();
// The screen under all windows (what console output and clears leave there).
Cell* Kit_Desktop();
void Kit_Reset();
