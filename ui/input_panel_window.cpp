// The window operations the field editor is given: cursor save and placement,
// and text laid into the field's rectangle.
#include <cstdlib>
#include <cstring>

#include "platform/secret/secret_buffer.h"
#include "ui/input_panel.h"

namespace {

int Fail(int error) {
  KT_SetError(error);
  return error;
}

}  // namespace

void IP_AttrColours(uint16_t attr, int* fg, int* bg) {
  if (attr == 0) {
    *fg = *bg = -1;
    return;
  }
  *fg = attr & 0x0F;
  *bg = (attr >> 4) & 0x0F;
}

int IP_WinSaveCursor(Window w, IP_CursorState* state, const IP_EditPart* field) {
  if (!w || w->rows <= 0 || w->cols <= 0) return Fail(kErrBadWindow);
  state->visible = w->cursor_on;
  state->top = w->cursor_top;
  state->bottom = w->cursor_bottom;
  state->row = w->cursor_row;
  state->col = w->cursor_col;
  if (!field || field->rows <= 0 || field->cols <= 0 || field->field_row < 0 ||
      field->field_col < 0)
    return Fail(kErrBadArgument);
  if (field->field_row + field->rows > w->rows || field->field_col + field->cols > w->cols)
    return Fail(kErrTooBig);
  return 0;
}

int IP_WinSetCursor(Window w, bool visible, int top, int bottom, int row, int col) {
  if (WN_SetCursor(w, visible, top, bottom, row, col)) return 0;
  return KT_Error() ? KT_Error() : kErrBadWindow;
}

int IP_WinPutRect(Window w, int top, int left, int bottom, int right, const char* text,
                  uint16_t attr) {
  int fg, bg;
  IP_AttrColours(attr, &fg, &bg);
  if (WN_PutRect(w, top, left, bottom, right, text, fg, bg, 0)) return 0;
  return KT_Error() ? KT_Error() : kErrBadWindow;
}

void IP_Free(void* p, size_t size) {
  if (!p) return;
  Secret_Wipe(p, size);
  std::free(p);
}

void IP_ShownCopy(char* dest, const char* text, size_t n, const IP_EditPart* field) {
  bool secret = field && field->secret;
  // Blanks around a secret are trimmed off it and show as blanks; a blank
  // inside it is part of it and is masked, so no word lengths show.
  size_t first = 0, end = n;
  if (secret) {
    while (first < n && text[first] == ' ') ++first;
    while (end > first && text[end - 1] == ' ') --end;
  }
  for (size_t i = 0; i < n; ++i) dest[i] = secret && i >= first && i < end ? kIpMaskChar : text[i];
  dest[n] = '\0';
}

char* IP_AllocEdit(size_t size, const IP_EditPart* field) {
  if (field && field->secret) {
    return static_cast<char*>(Secret_Alloc(size));
  }
  return static_cast<char*>(IP_Alloc(size));
}

void IP_FreeEdit(char* p, size_t size, const IP_EditPart* field) {
  if (field && field->secret) {
    Secret_Free(p);  // wipes before it frees
    return;
  }
  IP_Free(p, size);
}
