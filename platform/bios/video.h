#pragma once
#include "platform/term/cell.h"

// Video state: the 80x25 cell screen (like video memory at B800h), the cursor
// and the adapter kind.

// Row-major 25 x 80 cells.
Cell* Video_Cells();
inline Cell& Video_At(int row, int col) {
  return Video_Cells()[row * kScreenCols + col];
}

// 1 colour adapter, 0 monochrome (NO_COLOR or a colourless terminal).
int Video_IsColor();
void Video_SetColor(int colour);

CursorState Video_GetCursor();
void Video_SetCursorPos(int row, int col);
void Video_SetCursorShape(bool hidden, int top, int bottom);

// Blanks every cell with attribute 07h; the cursor stays where it is.
void Video_Clear();
void Video_Reset();
