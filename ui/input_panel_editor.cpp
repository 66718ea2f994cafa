// The edit actions on a field's text: a row-major buffer of rows x columns
// cells, of which the first `usable` may hold text.
#include <cstring>
#include <string>
#include <vector>

#include "ui/input_panel.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The furthest cell the cursor may stand on; 0 even when no cell is usable, so the cursor cannot
// go negative.
int LastCell(const IP_EditState* s) {
  return s->usable > 0 ? s->usable - 1 : 0;
}

// Removes the character at pos; the rest moves left, a blank fills the last cell.
void DeleteAt(IP_EditState* s, int pos) {
  if (pos < 0 || pos >= s->usable) return;
  // With usable = 5 and pos = 1, the three characters in cells 2 to 4 move left and cell 4 is
  // blanked.
  std::memmove(s->buffer + pos, s->buffer + pos + 1, static_cast<size_t>(s->usable - pos - 1));
  s->buffer[s->usable - 1] = ' ';
  // A deletion beyond the text only shifts blanks, so the length stays.
  if (pos < s->length) --s->length;
}

void Type(IP_EditState* s, char c) {
  int pos = s->cursor;
  if (pos >= s->usable) return;
  if (s->mode & kIpModeInsert) {
    // The last cell's character falls off.
    std::memmove(s->buffer + pos + 1, s->buffer + pos, static_cast<size_t>(s->usable - pos - 1));
    s->buffer[pos] = c;
    // Typing past the end takes the blanks between into the text: length 3 with the cursor at 6
    // becomes 7, while a cursor at 1 gives 4.
    s->length = (pos > s->length ? pos : s->length) + 1;
  } else {
    s->buffer[pos] = c;
    if (pos >= s->length) s->length = pos + 1;
  }
  if (s->length > s->usable) s->length = s->usable;
  // On the last cell the cursor stays put; IP_EditField compares it before and after to decide on
  // auto-accept.
  if (pos < LastCell(s)) ++s->cursor;
}

// Word mode: blanks collapsed to one and words kept whole on their row where
// they fit. The cursor stays on the character it was on.
void Rewrap(IP_EditState* s) {
  int cols = s->field ? s->field->cols : s->cells;
  if (cols <= 0) return;
  std::string text;
  // The cursor is carried through two maps: norm_of leads from an old cell to its place in the
  // collapsed text, cell_of from there to the new cell.
  std::vector<int> norm_of(static_cast<size_t>(s->length) + 1, 0);
  for (int i = 0; i < s->length; ++i) {
    char c = s->buffer[i];
    norm_of[i] = static_cast<int>(text.size());
    if (IsBlank(c)) {
      if (!text.empty() && text.back() == ' ') {
        // A dropped blank maps to the blank that was kept, so a cursor anywhere in a run lands on
        // that one: "a  b" gives 0, 1, 1, 2.
        norm_of[i] = static_cast<int>(text.size()) - 1;
        continue;
      }
      c = ' ';
    }
    text += c;
  }
  int n = static_cast<int>(text.size());
  norm_of[s->length] = n;
  std::vector<int> cell_of(static_cast<size_t>(n) + 1, 0);
  std::string cells(static_cast<size_t>(s->usable), ' ');
  int pos = 0;
  for (int i = 0; i < n;) {
    if (text[i] == ' ') {
      cell_of[i] = pos;
      // A blank that would open a row is the row break itself.
      if (pos % cols != 0 || i == 0) {
        if (pos < s->usable) cells[pos] = ' ';
        ++pos;
      }
      ++i;
      continue;
    }
    int j = i;
    while (j < n && text[j] != ' ') ++j;
    int len = j - i, col = pos % cols;
    // With 10 columns, a word of 5 at column 7 would end past the row, so pos skips 3 cells to the
    // next row. A word longer than a whole row is not moved and runs on across the row end.
    if (col != 0 && col + len > cols && len <= cols) pos += cols - col;
    for (; i < j; ++i, ++pos) {
      // Characters pushed past the usable cells are lost, but they still map to the last cell so
      // that the cursor stays valid.
      cell_of[i] = pos < s->usable ? pos : LastCell(s);
      if (pos < s->usable) cells[pos] = text[i];
    }
  }
  int new_length = pos < s->usable ? pos : s->usable;
  cell_of[n] = new_length;
  int cursor;
  // A cursor beyond the text keeps its distance from the end: if length 8 shrinks to 6, a cursor
  // at 10 goes to 8.
  if (s->cursor < s->length)
    cursor = cell_of[norm_of[s->cursor]];
  else
    cursor = new_length + (s->cursor - s->length);
  std::memcpy(s->buffer, cells.data(), cells.size());
  s->length = new_length;
  s->cursor = cursor < LastCell(s) ? cursor : LastCell(s);
}

}  // namespace

// Blanks every cell before copying, because the cursor actions also look at cells past the length.
// The buffer must hold cells + 1 bytes. Text longer than usable is cut, and the cursor is left
// alone except where Rewrap moves it.
void IP_LoadText(IP_EditState* s, const char* text) {
  std::memset(s->buffer, ' ', static_cast<size_t>(s->cells));
  s->buffer[s->cells] = '\0';
  int len = text ? static_cast<int>(std::strlen(text)) : 0;
  if (len > s->usable) len = s->usable;
  if (len > 0) std::memcpy(s->buffer, text, static_cast<size_t>(len));
  s->length = len;
  if (s->mode & kIpModeWord) Rewrap(s);
}

// cur refers to the state's own cursor, so each case changes it directly. IP_EditField handles
// escape and accept itself and does not send them here.
void IP_ApplyAction(IP_EditState* s, int action, PcKey key) {
  int last = LastCell(s);
  char* b = s->buffer;
  int& cur = s->cursor;
  switch (action) {
    case kIpActType:
      Type(s, static_cast<char>(key.ch));
      break;
    case kIpActLeft:
      if (cur > 0) --cur;
      break;
    case kIpActRight:
      if (cur < last) ++cur;
      break;
    case kIpActHome:
      cur = 0;
      break;
    case kIpActEnd:
      // End stands on the cell after the text, or on the last cell when the text fills the field.
      cur = s->length < last ? s->length : last;
      break;
    case kIpActLastNonBlank: {
      int i = last;
      while (i > 0 && IsBlank(b[i])) --i;
      cur = i;
      break;
    }
    case kIpActNextWord: {
      // The search runs on a copy, so the cursor stays where it is when no further word follows.
      int i = cur;
      while (i < s->usable && !IsBlank(b[i])) ++i;
      while (i < s->usable && IsBlank(b[i])) ++i;
      if (i < s->usable) cur = i;
      break;
    }
    case kIpActPrevWord: {
      // Looking at the cell before i means that a cursor already on a word's start goes to the
      // word before: in "ab cd", 3 goes to 0.
      int i = cur;
      while (i > 0 && IsBlank(b[i - 1])) --i;
      while (i > 0 && !IsBlank(b[i - 1])) --i;
      cur = i;
      break;
    }
    case kIpActWordStart:
      if (!IsBlank(b[cur]))
        while (cur > 0 && !IsBlank(b[cur - 1])) --cur;
      break;
    case kIpActWordEnd:
      if (!IsBlank(b[cur]))
        while (cur < last && !IsBlank(b[cur + 1])) ++cur;
      break;
    case kIpActNextBlank: {
      int i = cur + 1;
      while (i < s->usable && !IsBlank(b[i])) ++i;
      if (i < s->usable) cur = i;
      break;
    }
    case kIpActPrevBlank: {
      int i = cur - 1;
      while (i >= 0 && !IsBlank(b[i])) --i;
      if (i >= 0) cur = i;
      break;
    }
    case kIpActNextNonBlank: {
      int i = cur + 1;
      while (i < s->usable && IsBlank(b[i])) ++i;
      if (i < s->usable) cur = i;
      break;
    }
    case kIpActPrevNonBlank: {
      int i = cur - 1;
      while (i >= 0 && IsBlank(b[i])) --i;
      if (i >= 0) cur = i;
      break;
    }
    case kIpActDelete:
      DeleteAt(s, cur);
      break;
    case kIpActBackspace:
      // At cell 0 this deletes the character under the cursor, whereas kIpActCtrlH does nothing
      // there.
      if (cur > 0) --cur;
      DeleteAt(s, cur);
      break;
    case kIpActCtrlH:
      if (cur > 0) DeleteAt(s, --cur);
      break;
    case kIpActDeleteWord: {
      int i = cur;
      while (i < s->length && !IsBlank(b[i])) ++i;
      while (i < s->length && IsBlank(b[i])) ++i;
      // Each deletion pulls the rest left, so the same cell is deleted n times: "ab cd" from cell
      // 0 takes three and leaves "cd".
      for (int n = i - cur; n > 0; --n) DeleteAt(s, cur);
      break;
    }
    case kIpActClear:
      std::memset(b, ' ', static_cast<size_t>(s->cells));
      s->length = 0;
      cur = 0;
      break;
    case kIpActBlankRow: {
      int cols = s->field && s->field->cols > 0 ? s->field->cols : s->cells;
      // The end of the cursor's row: with 10 columns, a cursor at 13 gives 20, so cells 13 to 19
      // are blanked.
      int end = (cur / cols + 1) * cols;
      if (end > s->usable) end = s->usable;
      for (int i = cur; i < end; ++i) b[i] = ' ';
      // If the text ended on this row it now ends at the cursor. If it goes on to later rows the
      // length stays, and the blanked cells become part of the text.
      if (s->length <= end && s->length > cur) s->length = cur;
      break;
    }
    case kIpActInsert:
      s->mode |= kIpModeInsert;
      break;
    case kIpActOvertype:
      s->mode &= ~kIpModeInsert;
      break;
    case kIpActToggleMode:
      s->mode ^= kIpModeInsert;
      break;
    case kIpActRestore:
      // The mode must be set back first, since IP_LoadText wraps or not according to it. That is
      // also why this case returns without another Rewrap.
      s->mode = s->start_mode;
      IP_LoadText(s, s->initial);
      cur = 0;
      return;
    default:
      return;
  }
  // Cursor moves leave the layout alone: a cursor on a row's padding must stay there.
  bool changes_text = action == kIpActType || (action >= kIpActDelete && action <= kIpActBlankRow);
  // The test above goes by the order of the action codes: an action added between kIpActDelete and
  // kIpActBlankRow counts as changing the text.
  if ((s->mode & kIpModeWord) && changes_text) Rewrap(s);
}
