#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/window.h"
#include "platform/term/pc_key.h"

// Menus of the kit: items at (row, col) of a menu window, key bindings with
// actions, a current (highlighted) item, and the menu read.

// Action words of key bindings: the low four bits are a movement, the other
// bits flags.
constexpr int kActMoveMask = 0x0F;
constexpr int kActUp = 1, kActDown = 2, kActRight = 3, kActLeft = 4;
constexpr int kActNext = 5, kActPrev = 6;  // installation order
constexpr int kActFirst = 7, kActLast = 8;
constexpr int kActHotKey = 9;  // to the binding's target item
constexpr int kActPageUp = 10, kActPageDown = 11, kActPageRight = 12, kActPageLeft = 13;
constexpr int kActChoose = 0x10;
constexpr int kActBeep = 0x20;
constexpr int kActLeave = 0x100;  // leave the menu without a choice (Esc)
constexpr int kActNoWrap = 0x400;
constexpr int kActMark = 0x1000;  // grid reader: mark or unmark the current item

constexpr int kActGoChoose = 0x19;  // move to the binding's item and choose it
constexpr int kActNone = 0x1000;    // MN_Read: no effect; the key only passes the filter
constexpr int kActMoveTo = kActHotKey;

// Option word of MN_Read used by every menu of the programs.
constexpr int kReadOptions = 0x3014;

// Kit error numbers of menus.
constexpr int kErrNoMenuWindow = 9;   // the menu has no usable window
constexpr int kErrNotDisplayed = 11;  // the menu window is not on display
constexpr int kErrNotMenu = 100;
constexpr int kErrNoStartItem = 101;
constexpr int kErrBadKeyList = 104;   // a binding record without its signature
constexpr int kErrBadItemList = 105;  // an item record without its signature
constexpr int kErrNoWayOut = 106;     // no active binding could end the read

constexpr uint16_t kItemMagic = 0x4954;
constexpr uint16_t kKeyMagic = 0x4B59;
constexpr uint32_t kMenuMagic = 0x4D454E55;

struct KMenuItem {
  int32_t row = 0, col = 0;
  uint32_t text = 0;   // offset of its text in the menu's text pool
  uint16_t width = 0;  // cells the item covers (its text)
  uint8_t attr = 0;    // 0 = the menu's item attribute
  bool skip = false;   // option bit 0: never moved to
  uint16_t magic = kItemMagic;
};

struct KMenuKey {
  uint8_t ch = 0, scan = 0;  // scan 0 with a character: any key of that character
  bool active = true;
  uint16_t action = 0;
  uint16_t magic = kKeyMagic;
  int32_t row = 0, col = 0;  // target of a hot key
};

struct KMenu {
  Window win = nullptr;
  // win_attr: window; high_attr: highlight bar; item_attr: the third colour
  // (default of items; the attribute colour of file lists); fourth_attr: the
  // normal colour of the grid reader's menus.
  uint8_t win_attr = 0x07, high_attr = 0x70, item_attr = 0x07, fourth_attr = 0x07;
  int signature = 0;
  std::vector<KMenuItem> items;
  std::vector<char> texts;     // the items' texts, one after the other
  std::vector<KMenuKey> keys;  // the standard bindings first, then as added
  int current = -1;            // index into items; -1 none
  int previous = -1;           // the item highlighted before, or -1
  // Items installed in increasing (row, col) order, as trees and file lists
  // are, need no index by position: the item list is one.
  bool ordered = true;
  // Indexes made when first needed after a change.
  bool items_indexed = false, keys_indexed = false;
  std::vector<int32_t> by_row;     // by (row, col, index); only when not ordered
  std::vector<int32_t> by_col;     // by (col, row, index)
  std::vector<uint32_t> key_from;  // per character: its first place in key_order
  std::vector<int32_t> key_order;  // bindings by character, in list order
  // Paints what lies under the items (a tree's lines); released with the menu.
  void (*backdrop)(void* ctx, int row, int col, int count, Cell* cells) = nullptr;
  void* backdrop_ctx = nullptr;
  void (*release_backdrop)(void* ctx) = nullptr;
  uint32_t magic = kMenuMagic;
};
using Menu = KMenu*;

Menu MN_Create(int rows, int cols, uint8_t win_attr, uint8_t high_attr, uint8_t item_attr,
               uint8_t fourth_attr, int signature);
void MN_Destroy(Menu m);
// Destroying the menu's window (WN_Destroy) releases the menu too, so an
// owner that keeps only the window cannot leak the menu.
void MN_Tie(Menu m);
// The menu tied to a window, or null.
Menu MN_OfWindow(Window w);
int MN_Item(Menu m, int row, int col, int option, const char* text);
// Item plus one binding per hot-key character that moves the highlight to it.
int mnitmkey(Menu m, int row, int col, int option, const char* text, const char* hot_keys,
             int action_bits);
// option 0/1 adds (or changes, in its place) the binding of (ch, scan); 2 removes it.
int mnkey(Menu m, int row, int col, uint8_t ch, uint8_t scan, int action, int option);
// Displays the menu window.
int mnvdisp(Menu m, const Win_Loc* loc, int height, int width, int view_row, int view_col,
            const Win_Border* border);
// Reads the menu. 0 with the chosen item and the key that chose it; nonzero
// when the menu was left without a choice.
int MN_Read(Menu m, int a, int b, int* row, int* col, uint8_t* ch, uint8_t* scan, int options);
int MN_Select(Menu m, int row, int col, int flags);
// Room for this many more items, bindings and bytes of item text, so a large
// menu is built without regrowing its lists.
void MN_Reserve(Menu m, size_t items, size_t keys, size_t text_bytes);
// The text of item i.
std::string_view MN_ItemText(Menu m, int i);
// The items of one row by column, or of one column by row; items at equal
// places in installation order. Place k of the line is item line[k].
struct MN_Line {
  const int32_t* map = nullptr;  // null: the items begin..end themselves
  int begin = 0, end = 0;
  int operator[](int k) const { return map ? map[k] : k; }
};
MN_Line MN_RowItems(Menu m, int row);
MN_Line MN_ColumnItems(Menu m, int col);
// Index of the item at (row, col), or -1.
int MN_FindItem(Menu m, int row, int col);
// The item a movement (kActUp..kActLast) reaches from item `from` among the
// items that are not skipped, or -1; with wrap, moves past an end come round.
int MN_NearestItem(Menu m, int from, int movement, bool wrap);
// Draws one item (in the highlight when it is the current one).
void MN_DrawItem(Menu m, int i);
// Redraws every item (highlight on the current one).
void MN_DrawItems(Menu m);
// Makes item i current (-1: none; the old one becomes the previous item),
// redraws both and scrolls the view to bring i in. 0 on a bad menu.
int MN_SetCurrent(Menu m, int i);
// The colour an item is drawn in when not highlighted; setting it redraws.
uint8_t MN_ItemColour(Menu m, int i);
void MN_SetItemColour(Menu m, int i, uint8_t colour);
// Hot-key bindings are active exactly when an item that is not skipped
// stands at their target. True when an active binding chooses or leaves.
bool MN_CheckKeys(Menu m);
// The binding of key, searched from just after binding `last` (-1: from
// the start) and wrapping once; a binding equal in target and action to
// `last` is taken only when it is the key's only one. -1 when none.
int MN_FindKey(Menu m, PcKey key, int last);
// 0 when the menu, its lists and its window can be read, else the kit error.
int MN_Check(Menu m);
