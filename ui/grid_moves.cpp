#include "ui/grid_reader.h"

namespace {

struct Grid {
  Menu m;
  const KMenuItem& at(int i) const { return m->items[i]; }
  int size() const { return static_cast<int>(m->items.size()); }
  bool ok(int i) const { return !m->items[i].skip; }
};

// The nearest candidate in the column above (dir -1) or below (dir 1).
int ColumnStep(const Grid& g, int from, int dir) {
  const KMenuItem& cur = g.at(from);
  int best = -1;
  for (int i = 0; i < g.size(); ++i) {
    const KMenuItem& it = g.at(i);
    if (!g.ok(i) || it.col != cur.col || (it.row - cur.row) * dir <= 0) continue;
    if (best < 0 || (it.row - g.at(best).row) * dir < 0) best = i;
  }
  return best < 0 ? from : best;
}

int RowStep(const Grid& g, int from, int dir) {
  const KMenuItem& cur = g.at(from);
  int best = -1;
  for (int i = 0; i < g.size(); ++i) {
    const KMenuItem& it = g.at(i);
    if (!g.ok(i) || it.row != cur.row || (it.col - cur.col) * dir <= 0) continue;
    if (best < 0 || (it.col - g.at(best).col) * dir < 0) best = i;
  }
  return best < 0 ? from : best;
}

// Paging target along a line of candidates (rows of a column when `by_row`,
// else columns of a row): going back (dir -1) the largest value not past t,
// else the smallest; going on (dir 1) the smallest value not short of t,
// else the largest.
int PageTarget(const Grid& g, int from, bool by_row, int t, int dir) {
  const KMenuItem& cur = g.at(from);
  int best = -1, fallback = -1;
  for (int i = 0; i < g.size(); ++i) {
    const KMenuItem& it = g.at(i);
    if (!g.ok(i)) continue;
    if (by_row ? it.col != cur.col : it.row != cur.row) continue;
    int v = by_row ? it.row : it.col;
    auto value = [&](int k) { return by_row ? g.at(k).row : g.at(k).col; };
    if ((v - t) * dir >= 0 || v == t) {
      if (best < 0 || (v - value(best)) * dir < 0) best = i;
    }
    // The fallback is the farthest candidate the other way.
    if (fallback < 0 || (v - value(fallback)) * dir > 0) fallback = i;
  }
  if (best >= 0) return best;
  return fallback < 0 ? from : fallback;
}

}  // namespace

int Grid_Move(Menu m, int from, int action, int mode) {
  if (!m || from < 0 || from >= static_cast<int>(m->items.size())) return from;
  Grid g{m};
  bool tree = mode == kGridTree;
  // A tree's root is the first item and its first child the second.
  bool joined = g.size() >= 2;
  auto at_second = [&](int i) {
    return joined && g.at(i).row == g.at(1).row && g.at(i).col == g.at(1).col;
  };
  auto in_first_column = [&](int i) { return joined && g.at(i).col == g.at(0).col; };
  Window w = m->win;
  switch (action & kActMoveMask) {
    case kActUp:
      if (tree) {
        Grid_Page(w, kPageLineUp);
        if (at_second(from)) return 0;
      }
      return ColumnStep(g, from, -1);
    case kActDown:
      if (tree) {
        Grid_Page(w, kPageLineDown);
        if (in_first_column(from)) return 1;
      }
      return ColumnStep(g, from, 1);
    case kActRight:
      if (tree) {
        if (in_first_column(from)) return 1;
      } else {
        Grid_Page(w, kPageRight);
      }
      return RowStep(g, from, 1);
    case kActLeft:
      Grid_Page(w, kPageLeft);
      if (tree && at_second(from)) return 0;
      return RowStep(g, from, -1);
    case kActNext:
    case kActPrev:
    case kActFirst:
    case kActLast: {
      int i = MN_NearestItem(m, from, action & kActMoveMask, !(action & kActNoWrap));
      return i < 0 ? from : i;
    }
    case kActPageUp: {
      int d = Grid_Page(w, kPageUp);
      int i = PageTarget(g, from, true, g.at(from).row + d, -1);
      return tree && at_second(i) ? 0 : i;
    }
    case kActPageDown: {
      int start = tree && in_first_column(from) ? 1 : from;
      int d = Grid_Page(w, kPageDown);
      return PageTarget(g, start, true, g.at(start).row + d, 1);
    }
    case kActPageRight: {
      int d = Grid_Page(w, kPageRight);
      return PageTarget(g, from, false, g.at(from).col + d, 1);
    }
    case kActPageLeft: {
      int d = Grid_Page(w, kPageLeft);
      return PageTarget(g, from, false, g.at(from).col + d, -1);
    }
    default:
      return from;
  }
}
