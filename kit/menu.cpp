/*
 * Keeps a menu as lists of items, item texts and key bindings over one window, and turns keys into
 * moves, choices or exits. Nothing here draws straight to the screen: a change asks for a window
 * refresh, and the window calls PaintItems back to fill its cells from the lists. Adding an item
 * or binding clears an index flag, and the next lookup that needs the sorted index rebuilds it.
 * MN_Read joins the parts: it waits for a key, finds its binding, looks up the target item, makes
 * it current and then acts on the choose or leave flag.
 */
#include "kit/menu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kit/keyboard.h"

namespace {

bool Valid(Menu m) {
  return m && m->magic == kMenuMagic;
}

int FirstSelectable(Menu m) {
  for (size_t i = 0; i < m->items.size(); ++i)
    if (!m->items[i].skip) return static_cast<int>(i);
  return -1;
}

int Count(Menu m) {
  return static_cast<int>(m->items.size());
}

KMenuKey MakeKey(uint8_t ch, uint8_t scan, int action, int row, int col) {
  KMenuKey b;
  b.ch = ch;
  b.scan = scan;
  b.action = static_cast<uint16_t>(action);
  b.row = row;
  b.col = col;
  return b;
}

void AddKey(Menu m, const KMenuKey& b) {
  m->keys.push_back(b);
  m->keys_indexed = false;
}

void Bind(Menu m, PcKey k, int action) {
  AddKey(m, MakeKey(k.ch, k.scan, action, 0, 0));
}

// The bindings every menu starts with; the grey pad gives E0h as character.
void StandardKeys(Menu m) {
  struct {
    uint8_t scan;
    int action;
  } const pads[] = {{0x48, kActUp},   {0x50, kActDown},  {0x4D, kActRight},
                    {0x4B, kActLeft}, {0x47, kActFirst}, {0x4F, kActLast}};
  for (const auto& p : pads) {
    Bind(m, PcKey{0x00, p.scan}, p.action);
    Bind(m, PcKey{0xE0, p.scan}, p.action);
  }
  Bind(m, pckey::kTab, kActNext);
  Bind(m, pckey::kShiftTab, kActPrev);
  Bind(m, pckey::kEnter, kActChoose);
  Bind(m, pckey::kPadEnter, kActChoose);
  Bind(m, pckey::kEsc, kActLeave);
  struct {
    uint8_t scan;
    int action;
  } const pages[] = {
      {0x49, kActPageUp}, {0x51, kActPageDown}, {0x74, kActPageRight}, {0x73, kActPageLeft}};
  for (const auto& p : pages) {
    Bind(m, PcKey{0x00, p.scan}, p.action);
    Bind(m, PcKey{0xE0, p.scan}, p.action);
  }
}

// A binding of 'A' with scan 0 takes 'A' from whichever key gives it, but an extended character
// must match in its scan code too, or a single binding would take every key that shares it.
bool KeyMatches(const KMenuKey& b, PcKey k) {
  if (b.ch != k.ch) return false;
  // A hot key is bound by its character alone.
  return b.scan == k.scan || (b.scan == 0 && !Is_Extended(b.ch));
}

// MN_Read's lookup: an exact binding first, then a hot key of the character.
const KMenuKey* FirstBinding(Menu m, PcKey k) {
  for (const KMenuKey& b : m->keys)
    if (b.ch == k.ch && b.scan == k.scan) return &b;
  for (const KMenuKey& b : m->keys)
    if (KeyMatches(b, k)) return &b;
  return nullptr;
}

// Least scrolling that brings the item inside the view less the window's
// scroll margins, then inside the whole view, within the virtual window.
void ScrollTo(Menu m, int i) {
  KWindow& w = *m->win;
  const KMenuItem& it = m->items[i];
  int H = w.view_rows, W = w.view_cols;
  int top = w.options[kOptScrollTop], bottom = w.options[kOptScrollBottom];
  int left = w.options[kOptScrollLeft], right = w.options[kOptScrollRight];
  int first = it.col, last = it.col + std::max(static_cast<int>(it.width), 1) - 1;
  int o = w.view_row, q = w.view_col;
  // With 10 rows in view from row 0 and a bottom margin of 2, an item in row 9 is past row 7, so
  // the view moves to row 2.
  if (it.row < o + top)
    o = it.row - top;
  else if (it.row > o + H - 1 - bottom)
    o = it.row - (H - 1 - bottom);
  // Margins too big for the view can push the item out again: with 3 rows, a top margin of 3 and
  // item row 5, the step above may give 2, which shows rows 2 to 4, and this one corrects it to 3.
  if (it.row < o)
    o = it.row;
  else if (it.row > o + H - 1)
    o = it.row - (H - 1);
  if (first < q + left)
    q = first - left;
  else if (last > q + W - 1 - right)
    q = last - (W - 1 - right);
  if (first < q)
    q = first;
  else if (last > q + W - 1)
    q = last - (W - 1);
  // The inner max keeps the upper bound at 0 when the view is larger than the window; std::clamp
  // needs its bounds in order.
  o = std::clamp(o, 0, std::max(0, w.rows - H));
  q = std::clamp(q, 0, std::max(0, w.cols - W));
  if (o != w.view_row || q != w.view_col) WN_SetView(m->win, o, q);
}

bool Before(const KMenuItem& a, int row, int col) {
  return a.row < row || (a.row == row && a.col < col);
}

// by_row (when the items are not in order) and by_col, each a stable sort.
void IndexItems(Menu m) {
  if (m->items_indexed) return;
  int n = Count(m);
  // An ordered menu leaves by_row empty, because the item list itself already has that order.
  m->by_row.clear();
  if (!m->ordered) {
    m->by_row.resize(n);
    for (int i = 0; i < n; ++i) m->by_row[i] = i;
    std::stable_sort(m->by_row.begin(), m->by_row.end(), [m](int32_t a, int32_t b) {
      return Before(m->items[a], m->items[b].row, m->items[b].col);
    });
  }
  // Counting sort by column of the row order keeps rows rising in a column.
  int max_col = 0;
  for (const KMenuItem& it : m->items) max_col = std::max(max_col, static_cast<int>(it.col));
  // After the sums, from[c] is the first place of column c. Columns 0, 2, 0 count up to {0, 2, 0,
  // 1} and sum to {0, 2, 2, 3}, so column 2 starts at place 2.
  std::vector<int32_t> from(static_cast<size_t>(max_col) + 2, 0);
  for (const KMenuItem& it : m->items) ++from[it.col + 1];
  for (int c = 1; c <= max_col + 1; ++c) from[c] += from[c - 1];
  m->by_col.assign(n, 0);
  for (int k = 0; k < n; ++k) {
    int i = m->ordered ? k : m->by_row[k];
    m->by_col[from[m->items[i].col]++] = i;
  }
  m->items_indexed = true;
}

// key_order holds the bindings grouped by character, each group in list order.
void IndexKeys(Menu m) {
  // The size comparison also catches bindings added or removed without clearing the flag.
  if (m->keys_indexed && m->key_order.size() == m->keys.size()) return;
  m->key_from.assign(257, 0);
  for (const KMenuKey& b : m->keys) ++m->key_from[b.ch + 1];
  for (int c = 1; c <= 256; ++c) m->key_from[c] += m->key_from[c - 1];
  // The places are used up while filling, so this works on a copy and key_from keeps the group
  // starts.
  std::vector<uint32_t> next(m->key_from.begin(), m->key_from.end() - 1);
  m->key_order.assign(m->keys.size(), 0);
  for (size_t i = 0; i < m->keys.size(); ++i)
    m->key_order[next[m->keys[i].ch]++] = static_cast<int32_t>(i);
  m->keys_indexed = true;
}

// The item at (row, col), trying the places after `hint` first: the hot keys
// of an ordered menu come in the order of their items.
int FindFrom(Menu m, int row, int col, int* hint) {
  if (m->ordered) {
    // An item with two hot keys is found again at the hint itself, and the next item's first key
    // at hint + 1; the starting hint of -1 leads to item 0.
    for (int h = *hint; h <= *hint + 1; ++h) {
      if (h >= 0 && h < Count(m) && m->items[h].row == row && m->items[h].col == col) {
        *hint = h;
        return h;
      }
    }
  }
  int i = MN_FindItem(m, row, col);
  if (i >= 0) *hint = i;
  return i;
}

void DrawOne(Menu m, int i, int col, int count, Cell* cells) {
  const KMenuItem& item = m->items[i];
  uint8_t attr = i == m->current ? m->high_attr : MN_ItemColour(m, i);
  const char* text = m->texts.data() + item.text;
  // Only the overlap is written: an item at column 5 of width 4, painted from column 7, puts its
  // characters 2 and 3 into cells 0 and 1.
  int from = std::max(static_cast<int>(item.col), col);
  int to = std::min(static_cast<int>(item.col) + item.width, col + count);
  for (int c = from; c < to; ++c)
    cells[c - col] = Cell{static_cast<uint8_t>(text[c - item.col]), attr};
}

// The window's painter: the backdrop, then the items of the row, the
// highlighted one last.
void PaintItems(void* ctx, int row, int col, int count, Cell* cells) {
  Menu m = static_cast<Menu>(ctx);
  if (!Valid(m)) return;
  if (m->backdrop) m->backdrop(m->backdrop_ctx, row, col, count, cells);
  MN_Line line = MN_RowItems(m, row);
  for (int k = line.begin; k < line.end; ++k)
    if (line[k] != m->current) DrawOne(m, line[k], col, count, cells);
  if (m->current >= 0 && m->items[m->current].row == row) DrawOne(m, m->current, col, count, cells);
}

// The menu layer may give a menu another window (a screen of the screen
// file); whatever window the menu has shows its items.
void Attach(Menu m) {
  // Menus share the one painter function, so the context has to be compared as well to see whose
  // items the window shows.
  if (m->win && (m->win->paint != &PaintItems || m->win->paint_ctx != m)) {
    m->win->paint = &PaintItems;
    m->win->paint_ctx = m;
  }
}

void ReleaseBackdrop(Menu m) {
  if (m->release_backdrop) m->release_backdrop(m->backdrop_ctx);
  m->backdrop = nullptr;
  m->backdrop_ctx = nullptr;
  m->release_backdrop = nullptr;
}

// Runs from the window's own destruction, so unlike MN_Destroy it must not call WN_Destroy.
void ReleaseTied(void* owner) {
  Menu m = static_cast<Menu>(owner);
  m->win = nullptr;  // the window is on its way out
  ReleaseBackdrop(m);
  m->magic = 0;
  delete m;
}

}  // namespace

Menu MN_Create(int rows, int cols, uint8_t win_attr, uint8_t high_attr, uint8_t item_attr,
               uint8_t fourth_attr, int signature) {
  Window w = WN_CreateVirtual(rows, cols, win_attr);
  if (!w) return nullptr;
  auto* m = new KMenu;
  m->win = w;
  w->paint = &PaintItems;
  w->paint_ctx = m;
  m->win_attr = win_attr;
  m->high_attr = high_attr;
  m->item_attr = item_attr;
  m->fourth_attr = fourth_attr;
  m->signature = signature;
  StandardKeys(m);
  return m;
}

void MN_Destroy(Menu m) {
  if (!Valid(m)) return;
  if (m->win) {
    // Left in place, the tie would make WN_Destroy free the menu that is still used and deleted
    // below.
    if (m->win->owner == m) {
      m->win->release_owner = nullptr;
      m->win->owner = nullptr;
    }
    m->win->paint = nullptr;
    WN_Destroy(m->win);
  }
  ReleaseBackdrop(m);
  m->magic = 0;
  delete m;
}

void MN_Tie(Menu m) {
  if (!Valid(m) || !m->win) return;
  m->win->owner = m;
  m->win->release_owner = &ReleaseTied;
}

Menu MN_OfWindow(Window w) {
  // The owner is an untyped pointer; only ReleaseTied as its release function shows that it is a
  // menu and may be cast.
  if (!w || w->release_owner != &ReleaseTied) return nullptr;
  return static_cast<Menu>(w->owner);
}

int MN_Item(Menu m, int row, int col, int option, const char* text) {
  if (!Valid(m) || !text) {
    KT_SetError(kErrBadArgument);
    return 0;
  }
  if (!m->win || row < 0 || col < 0 || row >= m->win->rows || col >= m->win->cols) {
    KT_SetError(kErrTooBig);
    return 0;
  }
  // An item never reaches past the window.
  size_t len = std::min(std::strlen(text), static_cast<size_t>(m->win->cols - col));
  KMenuItem item;
  item.row = row;
  item.col = col;
  // An offset stays right when the pool grows and moves, which a pointer would not.
  item.text = static_cast<uint32_t>(m->texts.size());
  item.skip = option & 1;
  item.width = static_cast<uint16_t>(len);
  // An equal place counts as out of order too: (2, 5) after (2, 5) clears the flag, and from then
  // on lookups by row go through by_row.
  if (!m->items.empty() && !Before(m->items.back(), row, col)) m->ordered = false;
  m->texts.insert(m->texts.end(), text, text + len);
  m->items.push_back(item);
  m->items_indexed = false;
  MN_DrawItem(m, Count(m) - 1);
  return 1;
}

// A rejected item gets no bindings. With kActChoose as action bits each binding's action is 9 |
// 0x10 = 0x19, which is kActGoChoose: move there and choose.
int mnitmkey(Menu m, int row, int col, int option, const char* text, const char* hot_keys,
             int action_bits) {
  if (!MN_Item(m, row, col, option, text)) return 0;
  // Each item has bindings of its own, even for a character others carry.
  for (const char* p = hot_keys ? hot_keys : ""; *p; ++p)
    AddKey(m, MakeKey(static_cast<uint8_t>(*p), 0, kActHotKey | action_bits, row, col));
  return 1;
}

int mnkey(Menu m, int row, int col, uint8_t ch, uint8_t scan, int action, int option) {
  if (!Valid(m)) {
    KT_SetError(kErrBadArgument);
    return 0;
  }
  for (auto it = m->keys.begin(); it != m->keys.end(); ++it) {
    if (it->ch != ch || it->scan != scan) continue;
    if (option == 2) {
      m->keys.erase(it);
      m->keys_indexed = false;
      return 1;
    }
    // Hot keys of different items share a character; a new item adds its own.
    if (scan == 0 && (it->row != row || it->col != col) && (action & kActMoveMask) == kActHotKey)
      break;
    *it = MakeKey(ch, scan, action, row, col);
    // Character and scan are as before, so the binding keeps its group and the key index stays
    // valid.
    return 1;
  }
  if (option == 2) {
    KT_SetError(kErrNotFound);
    return 0;
  }
  AddKey(m, MakeKey(ch, scan, action, row, col));
  return 1;
}

int mnvdisp(Menu m, const Win_Loc* loc, int height, int width, int view_row, int view_col,
            const Win_Border* border) {
  if (!Valid(m)) {
    KT_SetError(kErrBadArgument);
    return 0;
  }
  // No item becomes current here: a read picks its own start item.
  MN_DrawItems(m);
  return WN_Display(m->win, loc, height, width, view_row, view_col, border) ? 1 : 0;
}

int MN_Select(Menu m, int row, int col, int /*flags*/) {
  int i = MN_FindItem(m, row, col);
  if (i < 0) {
    KT_SetError(kErrNoItem);
    return 0;
  }
  return MN_SetCurrent(m, i);
}

void MN_Reserve(Menu m, size_t items, size_t keys, size_t text_bytes) {
  if (!Valid(m)) return;
  m->items.reserve(m->items.size() + items);
  m->keys.reserve(m->keys.size() + keys);
  m->texts.reserve(m->texts.size() + text_bytes);
}

// The view points into the text pool, so it must not be kept while items are added; it has no
// closing zero.
std::string_view MN_ItemText(Menu m, int i) {
  if (!Valid(m) || i < 0 || i >= Count(m)) return {};
  const KMenuItem& it = m->items[i];
  return std::string_view(m->texts.data() + it.text, it.width);
}

MN_Line MN_RowItems(Menu m, int row) {
  MN_Line line;
  if (!Valid(m)) return line;
  auto row_of = [m](int32_t i) { return m->items[i].row; };
  // Rows 0, 1, 1, 3 searched for row 1 give begin 1 and end 3; row 2 gives 3 and 3, an empty line.
  // The map stays null, as places are item indexes here.
  if (m->ordered) {
    int lo = 0, hi = Count(m);
    // First item of the row, then the first of a later row.
    int a = lo, b = hi;
    while (a < b) {
      int mid = a + (b - a) / 2;
      if (row_of(mid) < row)
        a = mid + 1;
      else
        b = mid;
    }
    int first = a;
    b = hi;
    while (a < b) {
      int mid = a + (b - a) / 2;
      if (row_of(mid) <= row)
        a = mid + 1;
      else
        b = mid;
    }
    line.begin = first;
    line.end = a;
    return line;
  }
  IndexItems(m);
  const std::vector<int32_t>& v = m->by_row;
  auto lo =
      std::lower_bound(v.begin(), v.end(), row, [&](int32_t i, int r) { return row_of(i) < r; });
  auto hi = std::upper_bound(lo, v.end(), row, [&](int r, int32_t i) { return r < row_of(i); });
  // The map points into the index, so a line must not be kept across a change of the items.
  line.map = v.data();
  line.begin = static_cast<int>(lo - v.begin());
  line.end = static_cast<int>(hi - v.begin());
  return line;
}

MN_Line MN_ColumnItems(Menu m, int col) {
  MN_Line line;
  if (!Valid(m)) return line;
  IndexItems(m);
  const std::vector<int32_t>& v = m->by_col;
  auto col_of = [m](int32_t i) { return m->items[i].col; };
  auto lo =
      std::lower_bound(v.begin(), v.end(), col, [&](int32_t i, int c) { return col_of(i) < c; });
  auto hi = std::upper_bound(lo, v.end(), col, [&](int c, int32_t i) { return c < col_of(i); });
  line.map = v.data();
  line.begin = static_cast<int>(lo - v.begin());
  line.end = static_cast<int>(hi - v.begin());
  return line;
}

int MN_FindItem(Menu m, int row, int col) {
  if (!Valid(m)) return -1;
  MN_Line line = MN_RowItems(m, row);
  int a = line.begin, b = line.end;
  while (a < b) {
    int mid = a + (b - a) / 2;
    if (m->items[line[mid]].col < col)
      a = mid + 1;
    else
      b = mid;
  }
  // The search stops at the first column not below the one wanted, so of several items at one
  // place the earliest installed is returned; an empty row fails the bounds test.
  return a < line.end && m->items[line[a]].col == col ? line[a] : -1;
}

int MN_NearestItem(Menu m, int from, int movement, bool wrap) {
  if (!Valid(m) || m->items.empty()) return -1;
  int n = Count(m);
  // First and last come before the check of `from`, so they work with no current item.
  if (movement == kActFirst) return FirstSelectable(m);
  if (movement == kActLast) {
    for (int i = n - 1; i >= 0; --i)
      if (!m->items[i].skip) return i;
    return -1;
  }
  if (from < 0 || from >= n) return -1;
  if (movement == kActNext || movement == kActPrev) {
    int dir = movement == kActNext ? 1 : -1;
    for (int i = from + dir; i >= 0 && i < n; i += dir)
      if (!m->items[i].skip) return i;
    if (!wrap) return -1;
    // Coming round can end at `from` itself when no other item is selectable.
    return MN_NearestItem(m, from, dir > 0 ? kActFirst : kActLast, false);
  }
  int dr = movement == kActUp ? -1 : movement == kActDown ? 1 : 0;
  int dc = movement == kActLeft ? -1 : movement == kActRight ? 1 : 0;
  if (dr == 0 && dc == 0) return -1;
  const KMenuItem& cur = m->items[from];
  // With items at columns 4, 10, 20 and 30 of a row, moving right from 10 gives distances -6, 10
  // and 20, so column 20 is taken. From 30 they are -26, -20 and -10: nothing lies ahead, and with
  // wrap the lowest, column 4, is taken.
  int best = -1, best_d = 0, far = -1, far_d = 0;
  for (int i = 0; i < n; ++i) {
    const KMenuItem& it = m->items[i];
    if (i == from || it.skip) continue;
    if (dc != 0 && it.row != cur.row) continue;
    if (dr != 0 && it.col != cur.col) continue;
    int d = dc != 0 ? (it.col - cur.col) * dc : (it.row - cur.row) * dr;
    if (d > 0 && (best < 0 || d < best_d)) {
      best = i;
      best_d = d;
    }
    // The wrap target is the farthest item the other way.
    if (d < 0 && (far < 0 || d < far_d)) {
      far = i;
      far_d = d;
    }
  }
  return best >= 0 ? best : (wrap ? far : -1);
}

// Items are painted from the list whenever the window is drawn, so drawing
// one only asks for the window to be drawn again.
void MN_DrawItem(Menu m, int i) {
  // The range check makes -1 a no-op, which MN_SetCurrent relies on when there was no current
  // item.
  if (!Valid(m) || !m->win || i < 0 || i >= Count(m)) return;
  Attach(m);
  WN_Refresh(m->win);
}

void MN_DrawItems(Menu m) {
  if (!Valid(m) || !m->win) return;
  Attach(m);
  WN_Refresh(m->win);
}

int MN_SetCurrent(Menu m, int i) {
  if (!Valid(m) || !m->win) {
    KT_SetError(kErrNotMenu);
    return 0;
  }
  if (i >= Count(m)) i = -1;
  Attach(m);
  int old = m->current;
  if (old != i && old >= 0) m->previous = old;
  // This must change before the redraws, as the painter picks the highlighted item by it.
  m->current = i;
  if (old != i) MN_DrawItem(m, old);
  if (i >= 0) {
    MN_DrawItem(m, i);
    // Runs for an unchanged item too, so one scrolled out of view comes back.
    ScrollTo(m, i);
  }
  return 1;
}

uint8_t MN_ItemColour(Menu m, int i) {
  if (!Valid(m) || i < 0 || i >= Count(m)) return 0;
  uint8_t a = m->items[i].attr;
  return a ? a : m->item_attr;
}

void MN_SetItemColour(Menu m, int i, uint8_t colour) {
  if (!Valid(m) || i < 0 || i >= Count(m)) return;
  m->items[i].attr = colour;
  MN_DrawItem(m, i);
}

bool MN_CheckKeys(Menu m) {
  if (!Valid(m)) return false;
  // The indexes are made here, when a read starts, rather than at a key.
  IndexItems(m);
  IndexKeys(m);
  bool way_out = false;
  int hint = -1;
  for (KMenuKey& b : m->keys) {
    if ((b.action & kActMoveMask) == kActHotKey) {
      int i = FindFrom(m, b.row, b.col, &hint);
      b.active = i >= 0 && !m->items[i].skip;
    }
    if (b.active && (b.action & (kActChoose | kActLeave))) way_out = true;
  }
  return way_out;
}

int MN_FindKey(Menu m, PcKey key, int last) {
  if (!Valid(m) || m->keys.empty()) return -1;
  int n = static_cast<int>(m->keys.size());
  if (last >= n) last = -1;
  // Only bindings of the key's character can match: walk that group from
  // just after `last`, wrapping once.
  IndexKeys(m);
  int lo = static_cast<int>(m->key_from[key.ch]), hi = static_cast<int>(m->key_from[key.ch + 1]);
  int size = hi - lo;
  if (size == 0) return -1;
  const int32_t* group = m->key_order.data() + lo;
  // Group {3, 7, 12} with last 7 starts at place 2 and visits 12, 3, 7; last -1 starts at place 0.
  int start = static_cast<int>(std::upper_bound(group, group + size, last) - group);
  int again = -1;
  for (int k = 0; k < size; ++k) {
    int i = group[(start + k) % size];
    const KMenuKey& b = m->keys[i];
    if (!b.active || !KeyMatches(b, key)) continue;
    if (last < 0) return i;
    const KMenuKey& l = m->keys[last];
    // A binding that would do the same as `last` is only remembered, so repeated presses go round
    // the different targets.
    if (b.action != l.action || b.row != l.row || b.col != l.col) return i;
    if (again < 0) again = i;
  }
  return again;
}

int MN_Check(Menu m) {
  if (!Valid(m)) return kErrNotMenu;
  for (const KMenuKey& b : m->keys)
    if (b.magic != kKeyMagic) return kErrBadKeyList;
  for (const KMenuItem& it : m->items)
    if (it.magic != kItemMagic) return kErrBadItemList;
  if (!m->win || m->win->rows <= 0 || m->win->cols <= 0) return kErrNoMenuWindow;
  if (!m->win->shown) return kErrNotDisplayed;
  return 0;
}

int MN_Read(Menu m, int /*a*/, int /*b*/, int* row, int* col, uint8_t* ch, uint8_t* scan,
            int /*options*/) {
  if (!Valid(m) || m->items.empty()) {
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
    // Written for each key read, bound or not, so on return they hold the key that ended the read.
    if (ch) *ch = k.ch;
    if (scan) *scan = k.scan;
    const KMenuKey* bind = FirstBinding(m, k);
    if (!bind) continue;
    int action = bind->action;
    // kActNone and kActMark are the same bit, so a binding that marks in the grid reader does
    // nothing here.
    if (action & kActNone) continue;
    int move = action & kActMoveMask;
    int target = -1;
    if (move == kActHotKey) {
      target = MN_FindItem(m, bind->row, bind->col);
    } else if (move >= kActUp && move <= kActLast) {
      // Arrow movements wrap in each case; only next and previous obey kActNoWrap, so action 0x405
      // stops at the last item.
      bool wrap = !((move == kActNext || move == kActPrev) && (action & kActNoWrap));
      target = MN_NearestItem(m, m->current, move, wrap);
    }
    // The move comes before the flags are tested, so action 0x19 moves to its item and then
    // returns that item.
    if (target >= 0 && target != m->current) MN_SetCurrent(m, target);
    if (action & kActLeave) return 1;
    if (action & kActChoose) {
      if (row) *row = m->items[m->current].row;
      if (col) *col = m->items[m->current].col;
      return 0;
    }
  }
}
