#pragma once
// The grid reader of tree windows and file lists: a menu read whose cursor
// moves never wrap, with the extra jumps and paging of a tree (mode 0) or the
// marking of files (mode 1).
#include <cstdint>

#include "kit/menu.h"
#include "kit/window.h"

constexpr int kGridTree = 0;
constexpr int kGridMarking = 1;

// Read options (every grid read of the program passes kGridReadOptions).
constexpr int kGridOptHide = 0x0001;      // at the end, take strip and menu off the screen
constexpr int kGridOptDestroy = 0x0002;   // with kGridOptHide: destroy them
constexpr int kGridOptKeepHigh = 0x0004;  // the final item stays highlighted
constexpr int kGridOptOneKey = 0x0008;    // end after one key
constexpr int kGridOptBeepUnbound = 0x0010;
constexpr int kGridOptEndUnbound = 0x0020;  // an unbound key ends the read with kGridUnbound
constexpr int kGridOptQuiet = 0x0080;       // no beep at the end
constexpr int kGridOptNoHigh = 0x0800;      // start with no item highlighted
constexpr int kGridOptStartPos = 0x1000;    // no start item: take the one at the start position
constexpr int kGridOptCurrent = 0x2000;     // start at the menu's current (or previous) item
constexpr int kGridReadOptions = 0x3004;

// Result codes besides the kit's error numbers.
constexpr int kGridChosen = 0;
constexpr int kGridLeft = 110;
constexpr int kGridUnbound = 111;
constexpr int kGridNoCurrent = 130;

// Grid_Page directions.
constexpr int kPageLineUp = 1, kPageLineDown = 2, kPageUp = 10, kPageDown = 11, kPageRight = 12,
              kPageLeft = 13;

// Called before every key with the item the reader is on (-1, -1: none);
// the callers rewrite their path strip here. context: MN_ReadGrid's step_context.
using Grid_Step = void (*)(Menu menu, Window strip, int row, int col, void* context);

// Reads the menu from (row, col). Returns kGridChosen, kGridLeft, kGridUnbound,
// kGridNoCurrent or a kit error number; in marking mode the marked count
// after a choose (0 after a leave), 0 after a failure once keys were read.
// out_row/out_col get the final item (-1, -1 when none), out_ch/out_scan the
// key that ended the read; each may be null.
int MN_ReadGrid(Menu menu, Window strip, int row, int col, int options, int mode,
                Grid_Step before_key, int* out_row, int* out_col, uint8_t* out_ch,
                uint8_t* out_scan, void* step_context = nullptr);

// Moves the view origin of w by a page (10-13) or, for a tree's line moves
// (1, 2), by the view less one row; returns the displacement in rows or columns.
int Grid_Page(Window w, int direction);

// The item a movement of a grid read reaches from item `from` (the action
// word gives the movement and the no-wrap flag); tree mode pages the view
// first and joins the first two items. `from` when the move stays.
int Grid_Move(Menu menu, int from, int action, int mode);

// What marking needs of the caller's file list, as plain functions over its
// own records (see Mark_Ops_For below for lists with the usual field names).
struct Mark_Ops {
  int (*count)(void* list);
  void* (*first)(void* list);  // first entry, null when there is none
  void* (*next)(void* entry);
  void* (*at)(void* list, int row, int col);  // the entry shown at an item's position
  uint8_t* (*marked)(void* entry);
  uint8_t (*attribute)(void* entry);  // DOS attribute byte
};

// The state of a marking read, filled before the read (Mark_Begin).
struct Grid_Marks {
  void* list = nullptr;
  const Mark_Ops* ops = nullptr;
  uint16_t mark = 0;  // colour of marked items
  int32_t marked = 0;
  int32_t limit = 0;
  uint16_t normal_high = 0;  // the menu's highlight colour at the start
  uint16_t marked_high = 0;  // its background with the mark colour's foreground
};
inline Grid_Marks Mark_State;

// Fills Mark_State for a read of menu over list: count 0, the highlight pair
// taken from the menu.
void Mark_Begin(Menu menu, void* list, const Mark_Ops* ops, uint16_t mark_colour, int limit);

// Mark or unmark the file shown by an item, or every file when the item is
// the header (the menu's first item, only when the limit equals the count).
void List_Mark(Menu menu, int item);
void List_Unmark(Menu menu, int item);
// Every file of the list, paired with the menu's items from the second one.
void List_MarkAll(Menu menu, bool on);

// Mark_Ops for a list record with `first` and `count` and entries with
// `next`, `row`, `col`, `marked` and `attribute` fields.
template <class List, class Entry>
const Mark_Ops* Mark_Ops_For() {
  static const Mark_Ops ops{
      [](void* l) { return static_cast<int>(static_cast<List*>(l)->count); },
      [](void* l) -> void* { return static_cast<List*>(l)->first; },
      [](void* e) -> void* { return static_cast<Entry*>(e)->next; },
      [](void* l, int row, int col) -> void* {
        for (Entry* e = static_cast<List*>(l)->first; e; e = e->next)
          if (e->row == row && e->col == col) return e;
        return nullptr;
      },
      [](void* e) { return &static_cast<Entry*>(e)->marked; },
      [](void* e) { return static_cast<Entry*>(e)->attribute; },
  };
  return &ops;
}
