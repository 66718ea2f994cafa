/*
 * Writes title and prompt on row 1 of the shared title window, if there is one, then refreshes it.
 */
#include <cstring>

#include "tree/shared_windows.h"
#include "tree/tree_window.h"
#include "ui/display.h"

namespace {

void Put(Window w, int row, int col, const char* text, uint16_t attr) {
  if (!text || row < 0 || row >= w->rows) return;
  for (int i = 0; text[i] && col + i < w->cols; ++i)
    w->at(row, col + i) = Cell{static_cast<uint8_t>(text[i]), static_cast<uint8_t>(attr)};
}

}  // namespace

void DT_WriteTitles(const char* title, const char* prompt) {
  Window w = Tree_Windows[kTitleSlot];
  if (!w) return;
  Put(w, 1, 2, title, Tree_Attrs[kTA_Title]);
  // Written second, the prompt covers a title's characters past the 14th.
  Put(w, 1, 16, prompt, Tree_Attrs[kTA_Prompt]);
  WN_Refresh(w);
}
