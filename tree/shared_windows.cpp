/*
 * Shows and hides the shared windows at positions read from the screen table; a window already on
 * display is restored, and a number outside the table is refused.
 */
#include "tree/shared_windows.h"

#include "ui/display.h"
#include "ui/screen_file.h"

bool Show_Shared_Window(Window w, int screen) {
  Screen_Table* table = NVW_Table;
  if (!w || !table || screen < 0 || screen >= table->count()) return false;
  if (w->shown) return WN_Restore(w) != 0;
  Win_Loc loc;
  loc.disp = Is_Color;
  loc.row = table->screens[screen].row;
  loc.col = table->screens[screen].col;
  Win_Border none;
  return WN_Display(w, &loc, w->rows, w->cols, 0, 0, &none) != nullptr;
}

void Hide_Window(Window w) {
  if (w && w->shown) WN_Remove(w);
}
