#include "ui/grid_reader.h"

namespace {

bool Ready(Menu m) {
  return m && Mark_State.list && Mark_State.ops;
}

int Files() {
  return Mark_State.ops->count(Mark_State.list);
}

// The colour of an unmarked file: the attribute colour for files with any
// of read-only, hidden, system, volume label or directory, else normal.
uint8_t PlainColour(Menu m, void* entry) {
  return (Mark_State.ops->attribute(entry) & 0x1F) ? m->item_attr : m->fourth_attr;
}

void* EntryOf(Menu m, int item) {
  const KMenuItem& it = m->items[item];
  return Mark_State.ops->at(Mark_State.list, it.row, it.col);
}

// A changed mark leaves no item current, so the read draws the highlight
// again over the new colour.
void Changed(Menu m) {
  MN_SetCurrent(m, -1);
}

bool Valid(Menu m, int item) {
  return Ready(m) && item >= 0 && item < static_cast<int>(m->items.size());
}

}  // namespace

void Mark_Begin(Menu menu, void* list, const Mark_Ops* ops, uint16_t mark_colour, int limit) {
  Mark_State = Grid_Marks{};
  Mark_State.list = list;
  Mark_State.ops = ops;
  Mark_State.mark = mark_colour;
  Mark_State.limit = limit;
  uint16_t high = menu ? menu->high_attr : 0;
  Mark_State.normal_high = high;
  Mark_State.marked_high = static_cast<uint16_t>((high & 0xF0) | (mark_colour & 0x0F));
}

void List_Mark(Menu m, int item) {
  if (!Valid(m, item)) return;
  if (item == 0) {
    if (Mark_State.limit != Files()) return;
    MN_SetItemColour(m, 0, static_cast<uint8_t>(Mark_State.mark));
    List_MarkAll(m, true);
    Mark_State.marked = Files();
    Changed(m);
    return;
  }
  void* entry = EntryOf(m, item);
  if (!entry) return;
  *Mark_State.ops->marked(entry) = 1;
  MN_SetItemColour(m, item, static_cast<uint8_t>(Mark_State.mark));
  ++Mark_State.marked;
  Changed(m);
}

void List_Unmark(Menu m, int item) {
  if (!Valid(m, item)) return;
  if (item == 0) {
    if (Mark_State.limit != Files()) return;
    MN_SetItemColour(m, 0, m->fourth_attr);
    List_MarkAll(m, false);
    Mark_State.marked = 0;
    Changed(m);
    return;
  }
  void* entry = EntryOf(m, item);
  if (!entry) return;
  *Mark_State.ops->marked(entry) = 0;
  MN_SetItemColour(m, item, PlainColour(m, entry));
  // Marks kept from an earlier read are not in the count.
  if (Mark_State.marked > 0) --Mark_State.marked;
  Changed(m);
}

void List_MarkAll(Menu m, bool on) {
  if (!Ready(m)) return;
  int item = 1;
  int items = static_cast<int>(m->items.size());
  for (void* e = Mark_State.ops->first(Mark_State.list); e && item < items;
       e = Mark_State.ops->next(e), ++item) {
    *Mark_State.ops->marked(e) = on ? 1 : 0;
    MN_SetItemColour(m, item, on ? static_cast<uint8_t>(Mark_State.mark) : PlainColour(m, e));
  }
}
