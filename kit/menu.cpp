#include "kit/menu.h"

#include <cstdlib>
#include <cstring>

#include "kit/keyboard.h"

namespace {

bool IsGrey(uint8_t ch) { return ch == 0x00 || ch == 0xE0; }
bool Is(PcKey k, PcKey want) { return IsGrey(k.ch) && k.scan == want.scan; }

int FirstSelectable(Menu m) {
  for (size_t i = 0; i < m->items.size(); ++i)
    if (!m->items[i].skip) return static_cast<int>(i);
  return -1;
}

void DrawItem(Menu m, int i) {
  if (!m->win || i < 0 || i >= static_cast<int>(m->items.size())) return;
  const KMenuItem& item = m->items[i];
  uint8_t attr = i == m->current ? m->high_attr : (item.attr ? item.attr : m->item_attr);
  KWindow& w = *m->win;
  for (size_t k = 0; k < item.text.size(); ++k) {
    int c = item.col + static_cast<int>(k);
    if (item.row < 0 || item.row >= w.rows || c < 0 || c >= w.cols) continue;
    w.at(item.row, c) = Cell{static_cast<uint8_t>(item.text[k]), attr};
  }
  WN_Refresh(m->win);
}

void SetCurrent(Menu m, int i) {
  if (i < 0 || i == m->current) return;
  int old = m->current;
  m->current = i;
  DrawItem(m, old);
  DrawItem(m, i);
}

// Nearest item along a row (dr = 0) or a column (dc = 0), wrapping at the ends.
int Nearest(Menu m, int dr, int dc) {
  const KMenuItem& cur = m->items[m->current];
  int best = -1, best_d = 0, wrap = -1, wrap_d = 0;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const KMenuItem& it = m->items[i];
    if (static_cast<int>(i) == m->current || it.skip) continue;
    if (dc != 0 && it.row != cur.row) continue;
    if (dr != 0 && it.col != cur.col) continue;
    int d = dc != 0 ? (it.col - cur.col) * dc : (it.row - cur.row) * dr;
    if (d > 0 && (best < 0 || d < best_d)) {
      best = static_cast<int>(i);
      best_d = d;
    }
    // The wrap target is the farthest item the other way.
    if (d < 0 && (wrap < 0 || d < wrap_d)) {
      wrap = static_cast<int>(i);
      wrap_d = d;
    }
  }
  return best >= 0 ? best : wrap;
}

int Step(Menu m, int dir) {
  int n = static_cast<int>(m->items.size());
  for (int k = 1; k <= n; ++k) {
    int i = ((m->current + dir * k) % n + n) % n;
    if (!m->items[i].skip) return i;
  }
  return m->current;
}

int Last(Menu m) {
  for (int i = static_cast<int>(m->items.size()) - 1; i >= 0; --i)
    if (!m->items[i].skip) return i;
  return -1;
}

const KMenuKey* FindBinding(Menu m, PcKey k) {
  for (const KMenuKey& b : m->keys)
    if (b.ch == k.ch && b.scan == k.scan) return &b;
  // Hot keys are bound by character alone.
  if (k.ch != 0 && k.ch != 0xE0)
    for (const KMenuKey& b : m->keys)
      if (b.scan == 0 && b.ch == k.ch) return &b;
  return nullptr;
}

}  // namespace

Menu MN_Create(int rows, int cols, uint8_t win_attr, uint8_t high_attr, uint8_t item_attr,
               uint8_t fourth_attr, int signature) {
  Window w = WN_Create(rows, cols, win_attr);
  if (!w) return nullptr;
  auto* m = new KMenu;
  m->win = w;
  m->win_attr = win_attr;
  m->high_attr = high_attr;
  m->item_attr = item_attr;
  m->fourth_attr = fourth_attr;
  m->signature = signature;
  m->keys.push_back(KMenuKey{pckey::kEsc.ch, pckey::kEsc.scan, kActLeave, 0, 0});
  return m;
}

void MN_Destroy(Menu m) {
  if (!m) return;
  WN_Destroy(m->win);
  delete m;
}

int MN_Item(Menu m, int row, int col, int option, const char* text) {
  if (!m || !text) {
    KT_SetError(kErrBadArgument);
    return 0;
  }
  if (!m->win || row < 0 || col < 0 || row >= m->win->rows || col >= m->win->cols) {
    KT_SetError(kErrTooBig);
    return 0;
  }
  m->items.push_back(KMenuItem{row, col, option, text});
  DrawItem(m, static_cast<int>(m->items.size()) - 1);
  return 1;
}

int mnitmkey(Menu m, int row, int col, int option, const char* text, const char* hot_keys,
             int action_bits) {
  if (!MN_Item(m, row, col, option, text)) return 0;
  for (const char* p = hot_keys ? hot_keys : ""; *p; ++p)
    mnkey(m, row, col, static_cast<uint8_t>(*p), 0, kActMoveTo | action_bits, 0);
  return 1;
}

int mnkey(Menu m, int row, int col, uint8_t ch, uint8_t scan, int action, int option) {
  if (!m) {
    KT_SetError(kErrBadArgument);
    return 0;
  }
  for (auto it = m->keys.begin(); it != m->keys.end(); ++it) {
    if (it->ch != ch || it->scan != scan) continue;
    if (option == 2) {
      m->keys.erase(it);
      return 1;
    }
    // Hot keys of different items share a character; a new item adds its own.
    if (scan == 0 && (it->row != row || it->col != col) && (action & kActMoveTo)) break;
    *it = KMenuKey{ch, scan, action, row, col};
    return 1;
  }
  if (option == 2) {
    KT_SetError(kErrNotFound);
    return 0;
  }
  m->keys.push_back(KMenuKey{ch, scan, action, row, col});
  return 1;
}

int mnvdisp(Menu m, const Win_Loc* loc, int height, int width, int view_row, int view_col,
            const Win_Border* border) {
  if (!m) {
    KT_SetError(kErrBadArgument);
    return 0;
  }
  if (m->current < 0) m->current = FirstSelectable(m);
  MN_DrawItems(m);
  return WN_Display(m->win, loc, height, width, view_row, view_col, border) ? 1 : 0;
}

int MN_Select(Menu m, int row, int col, int flags) {
  int i = MN_FindItem(m, row, col);
  if (i < 0) {
    KT_SetError(kErrNoItem);
    return 0;
  }
  SetCurrent(m, i);
  return 1;
}

int MN_FindItem(Menu m, int row, int col) {
  if (!m) return -1;
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].row == row && m->items[i].col == col) return static_cast<int>(i);
  return -1;
}

void MN_DrawItems(Menu m) {
  if (!m) return;
  for (size_t i = 0; i < m->items.size(); ++i) DrawItem(m, static_cast<int>(i));
}

int MN_Read(Menu m, int a, int b, int* row, int* col, uint8_t* ch, uint8_t* scan, int options) {
  if (!m || m->items.empty()) {
    KT_SetError(kErrNoItem);
    return 1;
  }
  if (m->current < 0) m->current = FirstSelectable(m);
  if (m->current < 0) {
    KT_SetError(kErrNoItem);
    return 1;
  }
  MN_DrawItems(m);
  for (;;) {
    PcKey k = KB_Wait(Key_Filter, 0, 0);
    if (ch) *ch = k.ch;
    if (scan) *scan = k.scan;
    auto choose = [&]() {
      if (row) *row = m->items[m->current].row;
      if (col) *col = m->items[m->current].col;
      return 0;
    };
    if (const KMenuKey* bind = FindBinding(m, k)) {
      if (bind->action & kActNone) continue;
      if (bind->action == kActLeave) return 1;
      int target = MN_FindItem(m, bind->row, bind->col);
      if (bind->action == kActGoChoose) {
        if (target >= 0) SetCurrent(m, target);
        return choose();
      }
      if (target >= 0) SetCurrent(m, target);
      continue;
    }
    if ((k.ch == 0x0D && (k.scan == 0x1C || k.scan == 0xE0))) return choose();
    if (k.ch == 0x09) {
      SetCurrent(m, Step(m, 1));
    } else if (k == pckey::kShiftTab) {
      SetCurrent(m, Step(m, -1));
    } else if (Is(k, pckey::kLeft)) {
      SetCurrent(m, Nearest(m, 0, -1));
    } else if (Is(k, pckey::kRight)) {
      SetCurrent(m, Nearest(m, 0, 1));
    } else if (Is(k, pckey::kUp)) {
      SetCurrent(m, Nearest(m, -1, 0));
    } else if (Is(k, pckey::kDown)) {
      SetCurrent(m, Nearest(m, 1, 0));
    } else if (Is(k, pckey::kHome)) {
      SetCurrent(m, FirstSelectable(m));
    } else if (Is(k, pckey::kEnd)) {
      SetCurrent(m, Last(m));
    }
  }
}
