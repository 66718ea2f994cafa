/*
 * Keeps text windows in memory and composes them onto the video cells when asked. Calls that
 * change a window or the stack of shown windows do not draw; they set a shared dirty flag, and
 * Kit_Compose later repaints from the desktop up, bottom window first. WN_PutText and WN_Printf
 * write to the window chosen with WN_Select, displayed or not. Success does not clear the error
 * number, so read it only after a failed call.
 */
#include "kit/window.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kit/keyboard.h"
#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "platform/bios/video.h"

namespace {

int g_error = kErrNone;
std::vector<Window> g_shown;  // display order, bottom first
Window g_current = nullptr;
Cell g_desktop[kScreenRows * kScreenCols];
bool g_dirty = true;
bool g_hooked = false;

// The machine composes the screen through the kit before each terminal
// update, and console output also lands on the desktop.
void Hook() {
  if (g_hooked) return;
  Bios_SetComposeHook(&Kit_Compose);
  Con_SetMirror(g_desktop);
  g_hooked = true;
}

void MarkDirty() {
  g_dirty = true;
  Hook();
}

// Drops cells off the screen, so callers need not clip: a window at row 0 has its frame's top edge
// at row -1 and simply loses it.
void Put(int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) return;
  Video_At(row, col) = Cell{ch, attr};
}

struct FrameChars {
  uint8_t tl, tr, bl, br, h, v;
};

// Placement is 1 for centre, 2 for right, otherwise left; with width 10 and 5 characters the start
// is left + 2, left + 5 or left. Drawn after the frame line, it replaces part of it.
void DrawTitle(const std::string& title, int placement, int row, int left, int width,
               uint8_t attr) {
  if (title.empty() || width <= 0) return;
  int len = std::min(static_cast<int>(title.size()), width);
  int start = left;
  if (placement == 1) start = left + (width - len) / 2;
  if (placement == 2) start = left + width - len;
  for (int i = 0; i < len; ++i) Put(row, start + i, static_cast<uint8_t>(title[i]), attr);
}

void DrawFrame(const KWindow& w) {
  // The type packs three fields: 0x131 has low bits 17 for a double line, (0x131 >> 5) & 3 = 1 for
  // a centred top title and (0x131 >> 7) & 3 = 2 for a right-hand bottom one.
  int type = w.border.type & 0x1F;
  if (type == kBorderNone) return;
  FrameChars f = type == kBorderDouble ? FrameChars{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA}
                                       : FrameChars{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
  // The frame lies just outside the view: with loc.row 5 and view_rows 3 the data takes rows 5 to
  // 7 and the edges rows 4 and 8.
  int top = w.loc.row - 1, left = w.loc.col - 1;
  int bottom = w.loc.row + w.view_rows, right = w.loc.col + w.view_cols;
  uint8_t a = w.border.attr;
  Put(top, left, f.tl, a);
  Put(top, right, f.tr, a);
  Put(bottom, left, f.bl, a);
  Put(bottom, right, f.br, a);
  for (int c = left + 1; c < right; ++c) {
    Put(top, c, f.h, a);
    Put(bottom, c, f.h, a);
  }
  for (int r = top + 1; r < bottom; ++r) {
    Put(r, left, f.v, a);
    Put(r, right, f.v, a);
  }
  DrawTitle(w.border.top_title, (w.border.type >> 5) & 3, top, left + 1, w.view_cols,
            w.border.top_attr);
  DrawTitle(w.border.bottom_title, (w.border.type >> 7) & 3, bottom, left + 1, w.view_cols,
            w.border.bottom_attr);
}

void DrawWindow(const KWindow& w) {
  DrawFrame(w);
  // These are image columns, kept inside the image because stored cells are read without a range
  // check. With view_col 10 and loc.col 5, image column 12 lands on screen column 7.
  int first = std::max(w.view_col, 0);
  int last = std::min(w.view_col + w.view_cols, w.cols);
  if (first >= last) return;
  std::vector<Cell> row(static_cast<size_t>(last - first));
  for (int r = 0; r < w.view_rows; ++r) {
    int ir = w.view_row + r;
    if (ir < 0 || ir >= w.rows) continue;
    // A whole row at a time: stored cells, then what the painter adds.
    w.stored_row(ir, first, last - first, row.data());
    // The painter is handed this temporary row, so what it puts there is not stored in the window
    // and is asked for again at each composition.
    if (w.paint) w.paint(w.paint_ctx, ir, first, last - first, row.data());
    for (int c = first; c < last; ++c)
      Put(w.loc.row + r, w.loc.col + c - w.view_col, row[c - first].ch, row[c - first].attr);
  }
}

bool Valid(Window w) {
  return w != nullptr && w->rows > 0 && w->cols > 0;
}

// Works from the top down so that each source row is read before it is overwritten. With rows 0 to
// 4 and n = 2, row 0 takes row 2, and rows 3 and 4 turn blank because their sources lie past
// bottom.
void ScrollUp(Window w, int top, int left, int bottom, int right, int n, uint8_t attr) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      int src = r + n;
      w->at(r, c) = (src <= bottom && src >= top) ? w->at(src, c) : Cell{' ', attr};
    }
  }
}

// Runs from the bottom up for the same reason that ScrollUp runs down: a source row must be copied
// before it is overwritten.
void ScrollDown(Window w, int top, int left, int bottom, int right, int n, uint8_t attr) {
  for (int r = bottom; r >= top; --r) {
    for (int c = left; c <= right; ++c) {
      int src = r - n;
      w->at(r, c) = (src >= top && src <= bottom) ? w->at(src, c) : Cell{' ', attr};
    }
  }
}

}  // namespace

int KT_Error() {
  return g_error;
}
void KT_SetError(int number) {
  g_error = number;
}

// A window of rows x cols with the whole of it in view; its cells are the caller's to set up.
static Window New_Window(int rows, int cols, uint8_t attr, int row_limit, int col_limit) {
  if (rows <= 0 || cols <= 0 || rows > row_limit || cols > col_limit) {
    g_error = kErrBadArgument;
    return nullptr;
  }
  auto* w = new KWindow;
  w->rows = rows;
  w->cols = cols;
  w->attr = attr;
  w->view_rows = rows;
  w->view_cols = cols;
  w->options[kOptCursorTrack] = 1;
  w->options[kOptWrap] = 1;
  return w;
}

Window WN_Create(int rows, int cols, uint8_t attr) {
  Window w = New_Window(rows, cols, attr, 4096, 4096);
  if (w) w->image.assign(static_cast<size_t>(rows) * cols, Cell{' ', attr});
  return w;
}

Window WN_CreateVirtual(int rows, int cols, uint8_t attr) {
  Window w = New_Window(rows, cols, attr, kVirtualMaxRows, 32767);
  if (!w) return nullptr;
  w->blank_attr = attr;
  w->ragged = true;
  return w;
}

void WN_Destroy(Window w) {
  if (!w) return;
  if (w->release_owner) {
    // The pointer is cleared before the call so that it runs at most once, and it runs while the
    // window still exists.
    void (*release)(void*) = w->release_owner;
    w->release_owner = nullptr;
    release(w->owner);
  }
  // Both references must go before the delete: Kit_Compose dereferences each listed window, and
  // text output would write through g_current.
  if (w->shown) WN_Remove(w);
  if (g_current == w) g_current = nullptr;
  delete w;
}

Window WN_Display(Window w, const Win_Loc* loc, int vh, int vw, int vr, int vc,
                  const Win_Border* border) {
  if (!Valid(w) || !loc) {
    g_error = kErrBadWindow;
    return nullptr;
  }
  if (w->shown) {
    g_error = kErrAlreadyShown;
    return nullptr;
  }
  w->loc = *loc;
  w->border = border ? *border : Win_Border{};
  w->view_rows = (vh <= 0 || vh > w->rows) ? w->rows : vh;
  w->view_cols = (vw <= 0 || vw > w->cols) ? w->cols : vw;
  // Keeps the view inside the image: 100 rows with a view of 25 and vr 90 start at row 75. The
  // upper bound cannot be negative because the view size was limited just above.
  w->view_row = std::clamp(vr, 0, w->rows - w->view_rows);
  w->view_col = std::clamp(vc, 0, w->cols - w->view_cols);
  w->shown = true;
  g_shown.push_back(w);
  MarkDirty();
  return w;
}

int WN_Remove(Window w) {
  if (!Valid(w)) {
    g_error = kErrBadWindow;
    return 0;
  }
  if (!w->shown) {
    g_error = kErrNotShown;
    return 0;
  }
  g_shown.erase(std::remove(g_shown.begin(), g_shown.end(), w), g_shown.end());
  w->shown = false;
  MarkDirty();
  return 1;
}

void WN_Select(Window w) {
  g_current = w;
}
Window WN_Current() {
  return g_current;
}

int WN_Restore(Window w) {
  if (!Valid(w)) {
    g_error = kErrBadWindow;
    return 0;
  }
  // A window that is not displayed stays off the screen, and the call still succeeds.
  if (w->shown) {
    g_shown.erase(std::remove(g_shown.begin(), g_shown.end(), w), g_shown.end());
    g_shown.push_back(w);
  }
  MarkDirty();
  return 1;
}

int WN_Refresh(Window w) {
  if (!Valid(w)) {
    g_error = kErrBadWindow;
    return 0;
  }
  MarkDirty();
  return 1;
}

int WN_SetOption(Window w, int option, int value) {
  if (!Valid(w) || option < 0 || option >= kOptCount) {
    g_error = kErrBadArgument;
    return 0;
  }
  w->options[option] = value;
  MarkDirty();
  return 1;
}

int WN_GetOption(Window w, int option, int* value) {
  if (!Valid(w) || option < 0 || option >= kOptCount) {
    g_error = kErrBadArgument;
    return 0;
  }
  if (value) *value = w->options[option];
  return 1;
}

void WN_DrawBorder(Window w) {
  if (Valid(w)) MarkDirty();
}

int WN_SetView(Window w, int view_row, int view_col) {
  if (!Valid(w)) {
    g_error = kErrBadWindow;
    return 0;
  }
  w->view_row = std::clamp(view_row, 0, w->rows - w->view_rows);
  w->view_col = std::clamp(view_col, 0, w->cols - w->view_cols);
  MarkDirty();
  return 1;
}

// A negative colour takes its half from the window's attribute: with attr 0x1F, fg -1 and bg 4
// give 0x4F. Other values are cut to four bits.
static uint8_t Colours(const KWindow& w, const Cell& cell, int fg, int bg) {
  uint8_t fore = fg < 0 ? (w.attr & 0x0F) : (fg & 0x0F);
  uint8_t back = bg < 0 ? (w.attr & 0xF0) : ((bg & 0x0F) << 4);
  (void)cell;
  return back | fore;
}

int WN_PutText(int row, int col, int len, const char* text, int fg, int bg, int) {
  Window w = g_current;
  if (!Valid(w) || !text) {
    g_error = kErrBadWindow;
    return 0;
  }
  if (row < 0 || row >= w->rows || col < 0 || col >= w->cols) {
    g_error = kErrBadArgument;
    return 0;
  }
  int n = len > 0 ? len : static_cast<int>(strlen(text));
  for (int i = 0; i < n && col + i < w->cols && text[i] != '\0'; ++i) {
    Cell& cell = w->at(row, col + i);
    cell = Cell{static_cast<uint8_t>(text[i]), Colours(*w, cell, fg, bg)};
  }
  MarkDirty();
  return 1;
}

int WN_PutRect(Window w, int top, int left, int bottom, int right, const char* text, int fg, int bg,
               int) {
  if (!Valid(w) || !text) {
    g_error = kErrBadWindow;
    return 0;
  }
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, w->rows - 1);
  right = std::min(right, w->cols - 1);
  if (top > bottom || left > right) {
    g_error = kErrTooBig;
    return 0;
  }
  // Filling column right moves to the next row at once: in columns 2 to 4, "abcd" puts d in column
  // 2 of the second row. Text left after the bottom row is dropped and the call still returns 1.
  int r = top, c = left;
  for (const char* p = text; *p && r <= bottom; ++p) {
    if (*p == '\n') {
      ++r;
      c = left;
      continue;
    }
    Cell& cell = w->at(r, c);
    cell = Cell{static_cast<uint8_t>(*p), Colours(*w, cell, fg, bg)};
    if (++c > right) {
      ++r;
      c = left;
    }
  }
  MarkDirty();
  return 1;
}

int WN_Printf(const char* fmt, ...) {
  Window w = g_current;
  if (!Valid(w)) {
    g_error = kErrBadWindow;
    return 0;
  }
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return 0;
  // vsnprintf reports the full length even when it cut the text, so the count is limited to what
  // buf holds.
  n = std::min<int>(n, sizeof buf - 1);
  for (int i = 0; i < n; ++i) {
    char ch = buf[i];
    if (ch == '\n') {
      w->out_col = 0;
      ++w->out_row;
    } else if (ch == '\r') {
      w->out_col = 0;
    } else if (ch == '\a') {
      KB_Beep();
    } else if (ch == '\t') {
      // Goes to the next multiple of 8: column 3 to 8, column 8 to 16. The result may pass the
      // last column; the next printed character then wraps.
      w->out_col = (w->out_col / 8 + 1) * 8;
    } else {
      // Wrapping waits for the next character: one written in the last column leaves out_col equal
      // to cols, so a line that exactly fills the width does not scroll by itself.
      if (w->out_col >= w->cols) {
        w->out_col = 0;
        ++w->out_row;
      }
      if (w->out_row >= w->rows) {
        ScrollUp(w, 0, 0, w->rows - 1, w->cols - 1, 1, w->attr);
        w->out_row = w->rows - 1;
      }
      w->at(w->out_row, w->out_col) = Cell{static_cast<uint8_t>(ch), w->attr};
      ++w->out_col;
      continue;
    }
    // A line feed on the last row scrolls at once, so out_row is back inside the window before the
    // next character or call.
    if (w->out_row >= w->rows) {
      ScrollUp(w, 0, 0, w->rows - 1, w->cols - 1, 1, w->attr);
      w->out_row = w->rows - 1;
    }
  }
  MarkDirty();
  return n;
}

int WN_ScrollRect(Window w, int top, int left, int bottom, int right, int n, uint8_t attr) {
  // A rectangle given upside down is an error, but one that clamping empties is not: with 10 rows,
  // top 12 and bottom 15 become 12 and 9, and the loops do nothing.
  if (!Valid(w) || top > bottom || left > right) {
    g_error = kErrBadArgument;
    return 0;
  }
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, w->rows - 1);
  right = std::min(right, w->cols - 1);
  if (n > 0) ScrollUp(w, top, left, bottom, right, n, attr);
  if (n < 0) ScrollDown(w, top, left, bottom, right, -n, attr);
  MarkDirty();
  return 1;
}

int WN_Scroll(Window w, int n) {
  if (!Valid(w)) {
    g_error = kErrBadWindow;
    return 0;
  }
  return WN_ScrollRect(w, 0, 0, w->rows - 1, w->cols - 1, n, w->attr);
}

void WN_Clear(Window w, uint8_t attr) {
  if (!Valid(w)) return;
  std::fill(w->image.begin(), w->image.end(), Cell{' ', attr});
  // The image of a virtual window is empty, so the fill above does nothing for it; without its
  // lines, its stored cells read as blanks in blank_attr.
  if (w->ragged) {
    w->lines.clear();
    w->blank_attr = attr;
  }
  w->out_row = w->out_col = 0;
  MarkDirty();
}

int WN_SetCursor(Window w, bool visible, int top, int bottom, int row, int col) {
  if (!Valid(w)) {
    g_error = kErrBadWindow;
    return 0;
  }
  w->cursor_on = visible;
  w->cursor_top = top;
  w->cursor_bottom = bottom;
  w->cursor_row = row;
  w->cursor_col = col;
  MarkDirty();
  return 1;
}

const std::vector<Window>& WN_DisplayList() {
  return g_shown;
}

Cell* Kit_Desktop() {
  return g_desktop;
}

void Kit_Compose() {
  Hook();
  if (!g_dirty) return;
  // Cleared before drawing, so a change marked by a painter during this pass leads to another
  // composition.
  g_dirty = false;
  std::copy(std::begin(g_desktop), std::end(g_desktop), Video_Cells());
  Window cursor_win = nullptr;
  for (Window w : g_shown) {
    DrawWindow(*w);
    // Later windows overwrite the choice, so the topmost one with a cursor wins.
    if (w->cursor_on) cursor_win = w;
  }
  Con_DrawKept(Video_Cells());
  if (cursor_win) {
    // With loc.row 5, view_row 10 and cursor_row 12 the cursor goes to screen row 7.
    int r = cursor_win->loc.row + cursor_win->cursor_row - cursor_win->view_row;
    int c = cursor_win->loc.col + cursor_win->cursor_col - cursor_win->view_col;
    Video_SetCursorPos(r, c);
    Video_SetCursorShape(false, cursor_win->cursor_top, cursor_win->cursor_bottom);
  } else if (!g_shown.empty()) {
    CursorState cur = Video_GetCursor();
    Video_SetCursorShape(true, cur.top, cur.bottom);
  }
}

void Kit_Reset() {
  // The windows are not deleted here; clearing their flags lets them be displayed again.
  for (Window w : g_shown) w->shown = false;
  g_shown.clear();
  g_current = nullptr;
  g_error = kErrNone;
  std::fill(std::begin(g_desktop), std::end(g_desktop), Cell{});
  g_hooked = false;
  g_dirty = true;
}
