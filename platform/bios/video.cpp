/*
 * Holds the cell array, cursor and colour override as static state, which callers reach directly
 * or through setters. The colour answer tries the override first, then NO_COLOR, then the
 * terminal.
 */
#include "platform/bios/video.h"

#include <algorithm>
#include <cstdlib>

#include "platform/bios/bios.h"
#include "platform/term/terminal.h"

namespace {

Cell g_cells[kScreenRows * kScreenCols];
CursorState g_cursor;
int g_colour = -1;  // -1: follow the terminal

}  // namespace

Cell* Video_Cells() {
  return g_cells;
}

int Video_IsColor() {
  // An override wins even over NO_COLOR.
  if (g_colour >= 0) return g_colour;
  if (getenv("NO_COLOR")) return 0;
  Terminal* term = Bios_Terminal();
  if (term && !term->has_colour()) return 0;
  return 1;
}

void Video_SetColor(int colour) {
  g_colour = colour ? 1 : 0;
}

CursorState Video_GetCursor() {
  return g_cursor;
}

void Video_SetCursorPos(int row, int col) {
  // Positions off the screen land on the nearest edge: row 30 becomes 24.
  g_cursor.row = std::clamp(row, 0, kScreenRows - 1);
  g_cursor.col = std::clamp(col, 0, kScreenCols - 1);
}

void Video_SetCursorShape(bool hidden, int top, int bottom) {
  g_cursor.hidden = hidden;
  g_cursor.top = top;
  g_cursor.bottom = bottom;
}

void Video_Clear() {
  std::fill(std::begin(g_cells), std::end(g_cells), Cell{' ', 0x07});
}

void Video_Reset() {
  Video_Clear();
  g_cursor = CursorState{};
  g_colour = -1;
}
