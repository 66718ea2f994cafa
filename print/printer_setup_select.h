#pragma once
#include "ui/menu_layer.h"

// The Select Printer menu: Set Path For PD Files and Choose Printer.

constexpr int PRN_LIST_MAX = 30;      // definitions a list takes
constexpr int PRN_LIST_VISIBLE = 10;  // rows of it shown at a time
constexpr int PRN_ROW_TEXT = 16;

// Runs the printer menu (the caller shows the backdrop around it).
int PRN_Select_Menu();

// Item handlers of the printer menu.
int PRN_Set_Path(MU_KeyRec* key, MU_Pos* pos, void* context);
int PRN_Choose(MU_KeyRec* key, MU_Pos* pos, void* context);
