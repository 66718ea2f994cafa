#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kit/window.h"
#include "platform/term/pc_key.h"

// Menus of the kit: items at (row, col) of a menu window, key bindings with
// actions, a current (highlighted) item, and the menu read.

// Menu actions of key bindings.
constexpr int kActLeave = 0x100;    // leave the menu without a choice (Esc)
constexpr int kActGoChoose = 0x19;  // move to the binding's item and choose it
constexpr int kActNone = 0x1000;    // no effect; the key only passes the filter
constexpr int kActMoveTo = 0x18;    // move the highlight to the binding's item (hot keys)

// Option word of MN_Read used by every menu of the programs.
constexpr int kReadOptions = 0x3014;

struct KMenuItem {
  int row = 0, col = 0;
  int option = 0;
  std::string text;
  uint8_t attr = 0;  // 0 = the menu's item attribute
  bool skip = false;
};

struct KMenuKey {
  uint8_t ch = 0, scan = 0;
  int action = 0;
  int row = 0, col = 0;
};

struct KMenu {
  Window win = nullptr;
  uint8_t win_attr = 0x07, high_attr = 0x70, item_attr = 0x07, fourth_attr = 0x07;
  int signature = 0;
  std::vector<KMenuItem> items;
  std::vector<KMenuKey> keys;
  int current = -1;  // index into items; -1 none yet
};
using Menu = KMenu*;

Menu MN_Create(int rows, int cols, uint8_t win_attr, uint8_t high_attr, uint8_t item_attr,
               uint8_t fourth_attr, int signature);
void MN_Destroy(Menu m);
int MN_Item(Menu m, int row, int col, int option, const char* text);
// Item plus one binding per hot-key character that moves the highlight to it.
int mnitmkey(Menu m, int row, int col, int option, const char* text, const char* hot_keys,
             int action_bits);
// option 0/1 adds (or changes) the binding of (ch, scan); 2 removes it.
int mnkey(Menu m, int row, int col, uint8_t ch, uint8_t scan, int action, int option);
// Displays the menu window.
int mnvdisp(Menu m, const Win_Loc* loc, int height, int width, int view_row, int view_col,
            const Win_Border* border);
// Reads the menu. 0 with the chosen item and the key that chose it; nonzero
// when the menu was left without a choice.
int MN_Read(Menu m, int a, int b, int* row, int* col, uint8_t* ch, uint8_t* scan, int options);
int MN_Select(Menu m, int row, int col, int flags);
// Index of the item at (row, col), or -1.
int MN_FindItem(Menu m, int row, int col);
// Redraws every item (highlight on the current one).
void MN_DrawItems(Menu m);
