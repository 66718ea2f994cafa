#pragma once
// The colours and shared windows the tree's choosers take from the screen
// file in NVW_Table, and the drive tree of the drive table, for fixtures
// that show them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kit/window.h"
#include "tree/dir_tree.h"
#include "tree/shared_windows.h"
#include "tree/tree_paths.h"
#include "ui/display.h"
#include "ui/screen_file.h"
#include "ui/screens.h"

// A window of its own with the screen's image: the fixture frees it.
inline Window Copy_Screen_Window(int number) {
  Window w = Screen_Window(number, 1);
  if (!w) return nullptr;
  Window copy = WN_Create(w->rows, w->cols, w->attr);
  if (copy) copy->image = w->image;
  return copy;
}

// attrs: the colour adapter's entries from 0 (at least the tree's, 10-18).
template <size_t N>
void Tree_Windows_Set_Up(const uint16_t (&attrs)[N]) {
  static_assert(N >= 19 && N <= sizeof Attr_Table / sizeof Attr_Table[0]);
  std::memcpy(Attr_Table, attrs, sizeof attrs);
  for (int i = 0; i < 9; ++i) Tree_Attrs[i] = Attr_Table[10 + i];
  const int menu_entries[5] = {0, 4, 3, 2, 29};
  for (int i = 0; i < 5; ++i) Menu_Attrs[i] = Attr_Table[menu_entries[i]];
  for (int i = 0; i < kTreeWindowSlots; ++i)
    Tree_Windows[i] = Copy_Screen_Window(kTreeWindowScreens[i]);
  Drive_Frame_Window = Copy_Screen_Window(8);
  Scan_Progress = nullptr;
  DT_InitDrives();
  DT_GetCwd(Cur_Path);
  Home_Path[0] = 0;
  DT_SetHome(Cur_Path);
}

inline void Tree_Windows_Tear_Down() {
  DT_FreeAll();
  for (Window& w : Tree_Windows) {
    WN_Destroy(w);
    w = nullptr;
  }
  WN_Destroy(Drive_Frame_Window);
  Drive_Frame_Window = nullptr;
  NVW_FreeScreens(NVW_Table);
  NVW_Table = nullptr;
}
