#pragma once
#include <cstdint>

#include "kit/keyboard.h"
#include "kit/menu.h"
#include "kit/window.h"
#include "platform/term/pc_key.h"

// Static menu descriptions and their runner over the kit's menus.

struct MU_KeyRec {
  uint8_t ch;
  uint8_t scan;
};
struct MU_Pos {
  int16_t row;
  int16_t col;
};
// context: the running menu's, so a handler can hand its result to whoever
// runs the menu.
using MU_Handler = int (*)(MU_KeyRec* key, MU_Pos* pos, void* context);

// Item handlers that act only on Enter test the key with this.
inline bool MU_IsEnter(const MU_KeyRec* k) {
  return Is_Enter(k->ch, k->scan);
}

struct MU_Item {
  int16_t row;
  int16_t col;
  const char* text;
  MU_Handler handler;
  const char* keys;
};

struct MU_Key {
  int16_t row, col;
  uint16_t ch, scan;
  int16_t action;
  int16_t option;  // 0/1 add or change, 2 remove
};

// Menu flags.
constexpr uint16_t kMuHorizontal = 0x01;
constexpr uint16_t kMuKeep = 0x02;
constexpr uint16_t kMuMayBeShown = 0x04;
constexpr uint16_t kMuKeepCurrent = 0x08;
constexpr uint16_t kMuPulldown = 0x10;

struct MU_Menu {
  uint16_t count;
  uint16_t flags;
  int16_t row, col;
  int16_t height, width;
  MU_Item* items;
  KeyFilterFn key_filter;  // null: Help_KeyFilter
  const char* name;        // help topic; null: "MenuHelp"
  Menu handle;
  MU_Key* extra_keys;  // ended by a record with ch and scan 0
  Win_Border* frame;   // null: the default frame
  Window window;       // handed in for the menu to use
  uint16_t read_options;
  void* context = nullptr;  // given to the item handlers
};

int MU_Create(MU_Menu* menu, uint8_t win_attr, uint8_t high_attr, uint8_t third_attr);
int MU_Show(MU_Menu* menu, uint8_t win_attr, uint8_t high_attr, uint8_t third_attr);
int MU_Popup(MU_Menu* menu, uint8_t win_attr, uint8_t high_attr, uint8_t third_attr,
             uint8_t marked_attr);
int MU_Run(MU_Menu* menu, uint8_t marked_attr);
[[noreturn]] void MU_Fail(const char* name);
[[noreturn]] void MU_Fail(const char* name, int number);

// The filter of menus without their own: break keys, then F1 help.
void Help_KeyFilter(KeyRecord* key, int v1, int v2);
// F1: the help of the current topic.
void Show_Help();
// Called by MU_Fail before the program ends, so the break handler does not
// stay installed (set by the program at start-up).
inline void (*MU_FailCleanup)() = nullptr;
