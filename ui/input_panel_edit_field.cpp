// Editing one field: draw, read a key through the field's filter, apply its
// action, until the field is accepted or left.
#include <cstring>
#include <string>

#include "ui/input_panel.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text lives in buffer[0..length); drawn and stored from there.
int Finish(IP_EditState* s, bool accepted) {
  s->buffer[s->length] = '\0';
  if (!accepted) return 0;
  IP_CleanText(s->buffer, s->field->text_options);
  if (s->field->edit_options & (kIpRightJustify | kIpCentre | kIpLeftJustify)) {
    auto* tmp = static_cast<char*>(IP_Alloc(static_cast<size_t>(s->usable) + 1));
    if (!tmp) return 1;
    IP_JustifyText(tmp, s->buffer, s->usable, s->field->edit_options);
    std::strcpy(s->buffer, tmp);
    IP_Free(tmp, static_cast<size_t>(s->usable) + 1);
  }
  return 0;
}

// Draws the cells; a secret field shows masks, never its characters.
int Draw(Window w, const IP_EditPart* field, const char* cells, IP_PutRectFn put_rect) {
  const char* text = cells;
  std::string masked;
  if (field->secret) {
    masked.resize(std::strlen(cells));
    IP_ShownCopy(masked.data(), cells, masked.size(), field);
    text = masked.c_str();
  }
  return put_rect(w, field->field_row, field->field_col, field->field_row + field->rows - 1,
                  field->field_col + field->cols - 1, text, field->field_attr);
}

// A paste is typed into the field being edited: it must fit from the cursor
// (from the text's end when inserting) without pushing anything off, and a
// line end may only accept a field that is no secret, since Enter there
// would confirm a password the user has not seen.
bool PasteRoom(int* room, bool* takes_enter) {
  const IP_EditState* s = IP_Edit_State;
  if (!s || !s->field) return false;
  int from = (s->mode & kIpModeInsert) ? s->length : s->cursor;
  *room = s->usable > from ? s->usable - from : 0;
  *takes_enter = !s->field->secret && IP_KeyLookup(pckey::kEnter) == kIpActAccept;
  return true;
}

}  // namespace

int IP_EditField(Window w, const char* initial, char* result, uint16_t buffer_size,
                 IP_EditPart* field, uint16_t* end_key, IP_SaveCursorFn save_cursor,
                 IP_SetCursorFn set_cursor, IP_PutRectFn put_rect) {
  if (!field || !save_cursor || !set_cursor || !put_rect) return kErrBadArgument;
  IP_CursorState saved;
  int err = save_cursor(w, &saved, field);
  if (err) return err;
  // The cursor arithmetic below needs a real rectangle whatever the operations checked.
  if (field->rows <= 0 || field->cols <= 0) return kErrBadArgument;

  IP_EditState s;
  s.window = w;
  s.field = field;
  s.cells = field->rows * field->cols;
  s.buffer = IP_AllocEdit(static_cast<size_t>(s.cells) + 1, field);
  if (!s.buffer) return 1;
  int max_text = buffer_size > 0 ? buffer_size - 1 : 0;
  s.usable = s.cells < max_text ? s.cells : max_text;
  s.mode = s.start_mode = field->edit_options & (kIpModeWord | kIpModeInsert);
  const char* text = initial ? initial : "";
  if (s.mode & kIpModeWord)
    while (IsBlank(*text)) ++text;
  s.initial = text;
  IP_LoadText(&s, text);

  KeyFilterFn filter = field->key_filter ? field->key_filter : IP_DefaultFilter;
  IP_EditState* outer = IP_Edit_State;
  int outcome = kIpConfirmed;
  PcKey key;
  for (;;) {
    const int16_t* shape = (s.mode & kIpModeInsert) ? field->ins_cursor : field->over_cursor;
    int top = shape[0], bottom = shape[1];
    if (top == -1 && bottom == -1) {
      top = saved.top;
      bottom = saved.bottom;
    }
    err = set_cursor(w, true, top, bottom, field->field_row + s.cursor / field->cols,
                     field->field_col + s.cursor % field->cols);
    if (!err) err = Draw(w, field, s.buffer, put_rect);
    if (err) {
      IP_FreeEdit(s.buffer, static_cast<size_t>(s.cells) + 1, field);
      return err;
    }
    IP_Edit_State = &s;
    KB_PasteRoomFn outer_room = KB_SetPasteRoom(PasteRoom);
    key = KB_Wait(filter, 0, 0);
    KB_SetPasteRoom(outer_room);
    IP_Edit_State = outer;

    int action = IP_KeyLookup(key);
    if (action == kIpActNone) action = key.ch ? kIpActType : kIpActNone;
    int before = s.cursor;
    if (action != kIpActEsc && action != kIpActAccept) IP_ApplyAction(&s, action, key);
    bool on_last = s.usable > 0 && s.cursor == s.usable - 1;
    if (on_last && (field->edit_options & kIpBeepOnLast)) KB_Beep();
    if (on_last && (field->edit_options & kIpAutoAccept) && action == kIpActType &&
        before == s.cursor)
      break;
    if (action == kIpActEsc) {
      outcome = kIpEscaped;
      IP_LoadText(&s, s.initial);
      break;
    }
    if (action == kIpActAccept) break;
  }
  if (end_key) *end_key = static_cast<uint16_t>(key.scan << 8 | key.ch);

  if (Finish(&s, outcome == kIpConfirmed) != 0) {
    set_cursor(w, saved.visible, saved.top, saved.bottom, saved.row, saved.col);
    IP_FreeEdit(s.buffer, static_cast<size_t>(s.cells) + 1, field);
    return 1;
  }
  size_t len = std::strlen(s.buffer);
  if (result) std::memcpy(result, s.buffer, len + 1);
  std::memset(s.buffer + len, ' ', static_cast<size_t>(s.cells) - len);
  s.buffer[s.cells] = '\0';
  err = Draw(w, field, s.buffer, put_rect);
  int cursor_err = set_cursor(w, saved.visible, saved.top, saved.bottom, saved.row, saved.col);
  IP_FreeEdit(s.buffer, static_cast<size_t>(s.cells) + 1, field);
  if (err) return err;
  if (cursor_err) return cursor_err;
  return outcome;
}
