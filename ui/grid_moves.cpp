#include "ui/grid_reader.h"

namespace {

struct Grid {
  Menu m;
  const KMenuItem& at(int i) const { return m->items[i]; }
  int size() const { return static_cast<int>(m->items.size()); }
  bool ok(int i) const { return !m->items[i].skip; }
};

// A line of candidates: the items of a column by row, or of a row by
// column. value(k) is the row or column at place k.
struct Line {
  const Grid& g;
  MN_Line items;
  bool by_row;
  int value(int k) const { return by_row ? g.at(items[k]).row : g.at(items[k]).col; }
  // First place whose value is not below v (or above v with `after`).
  int Find(int v, bool after) const {
    int a = items.begin, b = items.end;
    while (a < b) {
      int mid = a + (b - a) / 2;
      if (value(mid) < v || (after && value(mid) == v))
        a = mid + 1;
      else
        b = mid;
    }
    return a;
  }
  // The first candidate (in installation order) from place k on.
  int Forward(int k) const {
    for (; k < items.end; ++k)
      if (g.ok(items[k])) return items[k];
    return -1;
  }
  // Going back from place k: the nearest value that has a candidate, and
  // of its items the first in installation order.
  int Backward(int k) const {
    while (k >= items.begin) {
      int first = Find(value(k), false);
      for (int j = first; j <= k; ++j)
        if (g.ok(items[j])) return items[j];
      k = first - 1;
    }
    return -1;
  }
};

Line ColumnOf(const Grid& g, int from) {
  return Line{g, MN_ColumnItems(g.m, g.at(from).col), true};
}
Line RowOf(const Grid& g, int from) {
  return Line{g, MN_RowItems(g.m, g.at(from).row), false};
}

// The nearest candidate on the line before (dir -1) or after (dir 1) v.
int Step(const Line& line, int v, int dir, int from) {
  int i = dir > 0 ? line.Forward(line.Find(v, true)) : line.Backward(line.Find(v, false) - 1);
  return i < 0 ? from : i;
}

// Paging target along a line of candidates: going back (dir -1) the
// largest value not past t, else the smallest; going on (dir 1) the
// smallest value not short of t, else the largest.
int PageTarget(const Line& line, int from, int t, int dir) {
  int best = dir > 0 ? line.Forward(line.Find(t, false)) : line.Backward(line.Find(t, true) - 1);
  if (best >= 0) return best;
  int fallback = dir > 0 ? line.Backward(line.items.end - 1) : line.Forward(line.items.begin);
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
      return Step(ColumnOf(g, from), g.at(from).row, -1, from);
    case kActDown:
      if (tree) {
        Grid_Page(w, kPageLineDown);
        if (in_first_column(from)) return 1;
      }
      return Step(ColumnOf(g, from), g.at(from).row, 1, from);
    case kActRight:
      if (tree) {
        if (in_first_column(from)) return 1;
      } else {
        Grid_Page(w, kPageRight);
      }
      return Step(RowOf(g, from), g.at(from).col, 1, from);
    case kActLeft:
      Grid_Page(w, kPageLeft);
      if (tree && at_second(from)) return 0;
      return Step(RowOf(g, from), g.at(from).col, -1, from);
    case kActNext:
    case kActPrev:
    case kActFirst:
    case kActLast: {
      int i = MN_NearestItem(m, from, action & kActMoveMask, !(action & kActNoWrap));
      return i < 0 ? from : i;
    }
    case kActPageUp: {
      int d = Grid_Page(w, kPageUp);
      int i = PageTarget(ColumnOf(g, from), from, g.at(from).row + d, -1);
      return tree && at_second(i) ? 0 : i;
    }
    case kActPageDown: {
      int start = tree && in_first_column(from) ? 1 : from;
      int d = Grid_Page(w, kPageDown);
      return PageTarget(ColumnOf(g, start), start, g.at(start).row + d, 1);
    }
    case kActPageRight: {
      int d = Grid_Page(w, kPageRight);
      return PageTarget(RowOf(g, from), from, g.at(from).col + d, 1);
    }
    case kActPageLeft: {
      int d = Grid_Page(w, kPageLeft);
      return PageTarget(RowOf(g, from), from, g.at(from).col + d, -1);
    }
    default:
      return from;
  }
}
