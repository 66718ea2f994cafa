#include <algorithm>

#include "ui/grid_reader.h"

// Pages move by the view less one row or column, whatever the scroll
// margins; at an end the origin stays but the displacement is still a page.
int Grid_Page(Window w, int direction) {
  if (!w || w->rows <= 0 || w->cols <= 0) {
    KT_SetError(kErrBadWindow);
    return 0;
  }
  int o = w->view_row, q = w->view_col;
  int h = w->view_rows, wd = w->view_cols;
  switch (direction) {
    case kPageLineUp:
    case kPageUp: {
      int n = std::max(0, o - (h - 1));
      WN_SetView(w, n, q);
      return n != o ? n - o : -(h - 1);
    }
    case kPageLineDown:
    case kPageDown: {
      int n = std::max(0, std::min(o + h - 1, w->rows - h));
      WN_SetView(w, n, q);
      return n != o ? n - o : h - 1;
    }
    case kPageRight: {
      int n = std::max(0, std::min(q + wd - 1, w->cols - wd));
      WN_SetView(w, o, n);
      return n != q ? n - q : wd - 1;
    }
    case kPageLeft: {
      int n = std::max(0, q - (wd - 1));
      WN_SetView(w, o, n);
      return n != q ? n - q : -(wd - 1);
    }
    default:
      KT_SetError(kErrBadArgument);
      return 0;
  }
}
