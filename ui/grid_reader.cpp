/*
 * Runs one read of a menu laid out as a grid: keys move the highlight, mark items or end the read,
 * and the final item goes back as a row and column. MN_ReadGrid settles the starting item, then
 * loops: highlight, the caller's step function, a key, the action bound to it. Grid_Move works out
 * where a movement lands. In marking mode the read shares Mark_State with List_Mark and
 * List_Unmark, so that has to be filled before the call.
 */
#include "ui/grid_reader.h"

#include "kit/keyboard.h"

namespace {

int Items(Menu m) {
  return static_cast<int>(m->items.size());
}

// Takes negative and too large indexes as well, so lookup results can be passed in unchecked.
bool Selectable(Menu m, int i) {
  return i >= 0 && i < Items(m) && !m->items[i].skip;
}

// The start position's item: exactly there, else the first in its column,
// else the first in its row, else the first item that is not skipped.
int StartAt(Menu m, int row, int col) {
  int i = MN_FindItem(m, row, col);
  if (Selectable(m, i)) return i;
  for (MN_Line line : {MN_ColumnItems(m, col), MN_RowItems(m, row)}) {
    int first = -1;
    // The lowest item index wins, not the first place in the line: with items 7, 2 and 5, of which
    // 2 is skipped, the result is 5.
    for (int k = line.begin; k < line.end; ++k)
      if (Selectable(m, line[k]) && (first < 0 || line[k] < first)) first = line[k];
    if (first >= 0) return first;
  }
  return MN_NearestItem(m, -1, kActFirst, false);
}

// A negative index gives -1, -1 without touching m, so the menu may be null then.
void Place(Menu m, int i, int* row, int* col) {
  bool ok = i >= 0 && i < Items(m);
  if (row) *row = ok ? m->items[i].row : -1;
  if (col) *col = ok ? m->items[i].col : -1;
}

bool Known(int code) {
  return code == kGridChosen || code == kGridLeft || code == kGridUnbound || code == kGridNoCurrent;
}

}  // namespace

int MN_ReadGrid(Menu m, Window strip, int row, int col, int options, int mode, Grid_Step before_key,
                int* out_row, int* out_col, uint8_t* out_ch, uint8_t* out_scan,
                void* step_context) {
  // Done ahead of the checks so that each early return leaves -1, -1 behind.
  Place(nullptr, -1, out_row, out_col);
  bool marking = mode == kGridMarking;
  int err = MN_Check(m);
  if (err) {
    KT_SetError(err);
    return err;
  }
  bool way_out = MN_CheckKeys(m);
  if (!(options & (kGridOptOneKey | kGridOptEndUnbound)) && !way_out) {
    KT_SetError(kErrNoWayOut);
    return kErrNoWayOut;
  }

  int start = -1;
  bool by_position = options & kGridOptStartPos;
  // With kGridReadOptions (0x3004) the order is current item, previous item, then StartAt. Without
  // kGridOptStartPos a negative current item has no fallback and the read ends here.
  if (options & kGridOptCurrent) {
    start = m->current;
    if (start < 0 && by_position) start = m->previous;
  } else {
    by_position = true;
  }
  if (start < 0 && by_position) start = StartAt(m, row, col);
  if (start < 0) {
    if (!(options & kGridOptNoHigh)) KT_SetError(kErrNoStartItem);
    return kErrNoStartItem;
  }
  int cur = start;
  // Nothing is highlighted, but the start is kept as the previous item so that the first movement
  // has somewhere to begin.
  if (options & kGridOptNoHigh) {
    MN_SetCurrent(m, -1);
    m->previous = start;
    cur = -1;
  }
  Place(m, start, out_row, out_col);

  int last_binding = -1;
  int last_action = -1;  // the first pass always highlights
  bool beep = false, done = false, keys_read = false;
  int code = kGridChosen;
  for (;;) {
    // An unbound key leaves the action at 0, and the highlight is then not set again.
    if (last_action != 0 && cur >= 0 && !MN_SetCurrent(m, cur)) {
      code = KT_Error();
      break;
    }
    if (beep) {
      KB_Beep();
      beep = false;
    }
    if (before_key) {
      int r, c;
      Place(m, cur >= 0 ? cur : m->previous, &r, &c);
      before_key(m, strip, r, c, step_context);
    }
    PcKey key = KB_Wait(Key_Filter, 0, 0);
    keys_read = true;
    if (out_ch) *out_ch = key.ch;
    if (out_scan) *out_scan = key.scan;
    int b = MN_FindKey(m, key, last_binding);
    int action = 0;
    code = kGridChosen;
    if (b < 0) {
      if (options & kGridOptBeepUnbound) beep = true;
      if (options & kGridOptEndUnbound) {
        code = kGridUnbound;
        done = true;
      }
    } else {
      last_binding = b;
      const KMenuKey bind = m->keys[b];
      action = bind.action;
      int move = action & kActMoveMask;
      int from = cur >= 0 ? cur : m->previous;
      if (move == kActHotKey) {
        int t = MN_FindItem(m, bind.row, bind.col);
        if (Selectable(m, t)) cur = t;
      } else if (move != 0 && from >= 0) {
        int t = Grid_Move(m, from, action, mode);
        // With no highlight, a move that stays put keeps it that way: from 3, reaching 3 leaves
        // cur at -1, reaching 4 makes it 4.
        if (t != from || cur >= 0) cur = t;
      }
      if (action & kActMark) {
        if (cur < 0) cur = m->previous;
        if (marking && cur >= 0) {
          if (MN_ItemColour(m, cur) == static_cast<uint8_t>(Mark_State.mark))
            List_Unmark(m, cur);
          else if (Mark_State.marked < Mark_State.limit)
            List_Mark(m, cur);
        }
      }
      if (action & kActBeep) beep = true;
      // Leaving is tested first, so it wins over choosing when an action carries both flags.
      if (action & kActLeave) {
        if (marking) Mark_State.marked = 0;
        code = kGridLeft;
        done = true;
      } else if (action & kActChoose) {
        code = cur >= 0 ? kGridChosen : kGridNoCurrent;
        done = true;
      }
    }
    if (options & kGridOptOneKey) done = true;
    // The highlighted marked file shows the mark colour on the highlight.
    if (marking && cur >= 0)
      m->high_attr = static_cast<uint8_t>(
          MN_ItemColour(m, cur) == static_cast<uint8_t>(Mark_State.mark) ? Mark_State.marked_high
                                                                         : Mark_State.normal_high);
    last_action = action;
    if (!Known(code) || done) break;
  }

  if (!Known(code)) {
    if (marking) m->high_attr = static_cast<uint8_t>(Mark_State.normal_high);
    return marking && keys_read ? 0 : code;
  }
  if (cur >= 0) MN_SetCurrent(m, cur);
  if (beep && !(options & kGridOptQuiet)) KB_Beep();
  if (!(options & kGridOptKeepHigh)) MN_SetCurrent(m, -1);
  // Must come before the menu can be destroyed below. The local cur still holds the final item
  // although the highlight may just have been cleared.
  Place(m, cur >= 0 ? cur : m->previous, out_row, out_col);
  if (marking) {
    m->high_attr = static_cast<uint8_t>(Mark_State.normal_high);
    if (cur >= 0 && (options & kGridOptKeepHigh)) MN_DrawItem(m, cur);
  }
  if (options & kGridOptHide) {
    if (strip && strip->shown) WN_Remove(strip);
    if (m->win && m->win->shown) WN_Remove(m->win);
    if (options & kGridOptDestroy) {
      WN_Destroy(strip);
      MN_Destroy(m);
    }
  }
  if (marking && code != kGridUnbound) return code == kGridLeft ? 0 : Mark_State.marked;
  return code;
}
