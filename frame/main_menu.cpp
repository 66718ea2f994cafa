/*
 * Defines the menu tree and what its items do: tables pair positions and texts with callbacks, and
 * a callback returns 0 to keep its menu open or 1 to close it. The main bar opens a pull-down from
 * inside a callback, and some pull-downs open a submenu the same way, so nested menus are nested
 * calls. Choices travel back through shared variables such as Quit_Confirmed, List_Columns and
 * User_Abort. The menu objects have no items until MainMenu_Reset fills them, so it has to run
 * before Main_Menu is used.
 */
#include "frame/main_menu.h"

#include "frame/operations.h"
#include "frame/settings.h"
#include "kit/help.h"
#include "kit/interrupts.h"
#include "tree/file_list.h"
#include "ui/abort.h"
#include "ui/display.h"
#include "ui/key_lines.h"
#include "ui/screens.h"

namespace {

uint8_t A(int i) {
  return static_cast<uint8_t>(Attr_Table[i]);
}

// Runs a pull-down over a fresh copy of the backdrop screen.
int Popup_Over_Backdrop(MU_Menu* menu) {
  Window backdrop = Show_ScreenCopy(0, &Backdrop_Loc, &No_Border, 1);
  int result = MU_Popup(menu, A(4), A(3), A(4), A(2));
  Drop_Window(&backdrop);
  return result;
}

// The second-level menus have no Left/Right: their key line over the
// backdrop's does not offer them.
int Popup_Submenu(MU_Menu* menu) {
  Window backdrop = Show_ScreenCopy(0, &Backdrop_Loc, &No_Border, 1);
  int result;
  {
    // The inner block destroys the key line before the backdrop beneath it is dropped, so the two
    // come off in reverse order of showing.
    Key_Line key_line(kKeysSubMenu);
    result = MU_Popup(menu, A(4), A(3), A(4), A(2));
  }
  Drop_Window(&backdrop);
  return result;
}

// Main bar: Esc opens the quit menu with Yes lit, Down opens the pull-down.
void Mainbar_KeyFilter(KeyRecord* key, int v1, int v2) {
  Help_KeyFilter(key, v1, v2);
  // Help_KeyFilter runs first and may use the key up; with avail clear there is nothing left to
  // translate.
  if (!key->avail) return;
  if (key->ch == 0x1B && key->scan == 0x01) {
    int was = UT_IntFlag(0);
    KB_Flush();
    KB_Stuff(0, 0x1B, 0x01);
    // The stuffed Down moves the quit menu's bar from No, its row 0, to Yes on row 1.
    KB_Stuff(1, 0x00, 0x50);
    UT_IntFlag(was);
  } else if (Is_Extended(key->ch) && key->scan == 0x50) {
    // Down becomes Enter, the key that Bar_Item and Quit_Item act on.
    key->ch = 0x0D;
    key->scan = 0x1C;
  }
}

// First-level pull-downs: Left/Right close this one and open the neighbour.
void Pulldown_KeyFilter(KeyRecord* key, int v1, int v2) {
  Help_KeyFilter(key, v1, v2);
  if (!key->avail || !Is_Extended(key->ch) || (key->scan != 0x4B && key->scan != 0x4D)) return;
  // The arrow is copied now because key itself is turned into Esc below.
  uint8_t arrow_ch = key->ch, arrow_scan = key->scan;
  int was = UT_IntFlag(0);
  KB_Flush();
  // The queue order matters: Esc is for the open pull-down, the arrow then moves the main bar, and
  // Enter opens the item it lands on. From VIEW, Right leads to PRINT OPTIONS.
  KB_Stuff(1, 0x1B, 0x01);
  KB_Stuff(1, arrow_ch, arrow_scan);
  KB_Stuff(1, 0x0D, 0x1C);
  UT_IntFlag(was);
  key->ch = 0x1B;
  key->scan = 0x01;
}

// --- second-level menus -------------------------------------------------

int File_Format_Item(MU_KeyRec*, MU_Pos* pos, void*) {
  // Both items share this callback, so the row decides: row 0 gives 4 columns, row 1 gives 2.
  List_Columns = pos->row == 0 ? 4 : 2;
  return 1;
}

MU_Item File_Format_Items[] = {
    {0, 0, " Name Only/4 Columns      ", File_Format_Item, "4"},
    {1, 0, " Name+Size+Date/2 Columns ", File_Format_Item, "2"},
};
MU_Menu File_Format_Menu;

int Set_Home_Item(MU_KeyRec* k, MU_Pos* pos, void* context) {
  return CFS_SetHome_FUNCT(k, pos, context);
}

int Set_Format_Item(MU_KeyRec* k, MU_Pos*, void*) {
  if (!MU_IsEnter(k)) return 0;
  Popup_Submenu(&File_Format_Menu);
  return 0;
}

MU_Item Def_Items[] = {
    {0, 0, " Set Home Path   ", Set_Home_Item, "Ff"},
    {1, 0, " Set File Format ", Set_Format_Item, "Dd"},
};
MU_Menu Def_Menu;

// The choice goes back to Protect_Item: 0 file, 1 directory.
int PFD_Item(MU_KeyRec*, MU_Pos* pos, void* context) {
  *static_cast<int*>(context) = pos->row != 0 ? 1 : 0;
  // Protect_Item set this to 1 before the popup; clearing it is the sign that an item was chosen.
  User_Abort = 0;
  return 1;
}

MU_Item PFD_Items[] = {
    {0, 0, " Protect File        ", PFD_Item, "Ff"},
    {1, 0, " Protect Directory   ", PFD_Item, "Dd"},
};
MU_Menu PFD_Menu;

// --- first-level pull-downs ---------------------------------------------

const char* const Help_Topics[] = {"overview", "tutorial", "Mgf_menu", "Vew_menu", "Pop_menu"};

int Help_Item(MU_KeyRec*, MU_Pos* pos, void*) {
  // Help_Topics runs parallel to Help_Items, so row 2, Manage Files, shows the topic Mgf_menu. The
  // bounds are the five entries of that table.
  if (pos->row >= 0 && pos->row < 5) {
    Key_Line key_line(kKeysHelpPage);
    HL_Show(Help_File, Help_Topics[pos->row], nullptr, nullptr, 0);
  }
  KT_SetError(0);
  return 0;
}

MU_Item Help_Items[] = {
    {0, 0, " Overview      ", Help_Item, "Oo"}, {1, 0, " Tutorial      ", Help_Item, "Tt"},
    {2, 0, " Manage Files  ", Help_Item, "Mm"}, {3, 0, " View          ", Help_Item, "Vv"},
    {4, 0, " Print Options ", Help_Item, "Pp"},
};
MU_Menu Help_Menu;

int Set_Defaults_Item(MU_KeyRec* k, MU_Pos*, void*) {
  if (!MU_IsEnter(k)) return 0;
  User_Abort = 1;
  Popup_Submenu(&Def_Menu);
  return 0;
}

int Protect_Item(MU_KeyRec* k, MU_Pos*, void*) {
  if (!MU_IsEnter(k)) return 0;
  User_Abort = 1;
  int choice = 0;
  // PFD_Item writes through this pointer to a local variable, so it is valid only while the popup
  // runs and is cleared straight after.
  PFD_Menu.context = &choice;
  Popup_Submenu(&PFD_Menu);
  PFD_Menu.context = nullptr;
  // Still 1 means the menu was left without a choice. The value of choice cannot tell, since its
  // starting 0 also stands for Protect File.
  if (User_Abort) return 0;
  CFS_Protect_FUNCT(choice);
  return 0;
}

int Unprotect_Item(MU_KeyRec* k, MU_Pos*, void*) {
  if (!MU_IsEnter(k)) return 0;
  CFS_Unprotect_FUNCT();
  return 0;
}

MU_Item Mgf_Items[] = {
    {0, 0, " Set Defaults     ", Set_Defaults_Item, "Ss"},
    {1, 0, " Protect          ", Protect_Item, "Pp"},
    {2, 0, " Unprotect        ", Unprotect_Item, "Uu"},
    {3, 0, " Copy File(s)     ", CFS_Copy_Files_FUNCT, "Cc"},
    {4, 0, " Delete File(s)   ", CFS_Del_Files_FUNCT, "Dd"},
    {5, 0, " Rename File      ", CFS_Ren_File_FUNCT, "Rr"},
};
MU_Menu Mgf_Menu;

int View_Item(MU_KeyRec* k, MU_Pos* pos, void* context) {
  return pos->row == 0 ? CFS_View_File_FUNCT(k, pos, context) : CFS_View_Dir_FUNCT(k, pos, context);
}

MU_Item Vew_Items[] = {
    {0, 0, " View File      ", View_Item, "Ff"},
    {1, 0, " View Directory ", View_Item, "Dd"},
};
MU_Menu Vew_Menu;

MU_Item Pop_Items[] = {
    {0, 0, " Print File      ", CFS_Print_File_FUNCT, "Ff"},
    {1, 0, " Print Directory ", CFS_Print_Dir_FUNCT, "Dd"},
    {2, 0, " Select Printer  ", PRN_Select_FUNCT, "SsPp"},
};
MU_Menu Pop_Menu;

// No and Yes both close the menu; only Yes sets Quit_Confirmed, which Quit_Item reads once the
// popup has returned.
int End_Item(MU_KeyRec* k, MU_Pos* pos, void*) {
  if (!MU_IsEnter(k)) return 0;
  if (pos->row == 1) Quit_Confirmed = 1;
  return 1;
}

MU_Item End_Items[] = {
    {0, 0, " No        ", End_Item, "Nn"},
    {1, 0, " Yes       ", End_Item, "Yy"},
};
MU_Menu End_Menu;

// --- the main bar -----------------------------------------------------------

int Bar_Item(MU_KeyRec* k, MU_Pos* pos, void*) {
  if (!MU_IsEnter(k)) return 0;
  static MU_Menu* const pulldowns[] = {&Help_Menu, &Mgf_Menu, &Vew_Menu, &Pop_Menu};
  // Index for index with pulldowns, and equal to the columns in Main_Items: MANAGE FILES at column
  // 15 is index 1 and opens Mgf_Menu.
  static const int columns[] = {1, 15, 34, 47};
  for (int i = 0; i < 4; ++i) {
    if (columns[i] != pos->col) continue;
    Popup_Over_Backdrop(pulldowns[i]);
    return 0;
  }
  return 1;
}

int Quit_Item(MU_KeyRec* k, MU_Pos*, void*) {
  // Esc is accepted beside Enter because Main_Keys sends Esc on the bar to this item.
  if (!MU_IsEnter(k) && !(k->ch == 0x1B && k->scan == 0x01)) return 0;
  // After a break the bar is left at once, without asking for confirmation.
  if (Break_Flag) return 1;
  Popup_Over_Backdrop(&End_Menu);
  return Quit_Confirmed ? 1 : 0;
}

// QUIT's row 2 and column 67 appear again in Main_Keys, and the other columns in Bar_Item, so an
// item that moves must be changed there as well.
MU_Item Main_Items[] = {
    {2, 1, "    HELP     ", Bar_Item, "Hh"},  {2, 15, "   MANAGE FILES   ", Bar_Item, "Mm"},
    {2, 34, "    VIEW    ", Bar_Item, "Vv"},  {2, 47, "   PRINT OPTIONS   ", Bar_Item, "Pp"},
    {2, 67, "    QUIT    ", Quit_Item, "Qq"},
};

// Esc chooses QUIT instead of leaving the bar.
MU_Key Main_Keys[] = {
    {2, 67, 0x1B, 0x01, 0x19, 1},
    {0, 0, 0, 0, 0, 0},
};

constexpr uint16_t kReadOpts = 0x3014;

// Fills the structure by position, so the order of the values must follow the fields of MU_Menu.
// The casts are there because brace initialisation does not narrow a variable int by itself.
MU_Menu Pulldown(MU_Item* items, uint16_t count, int row, int col, int height, int width,
                 KeyFilterFn filter, const char* name) {
  return MU_Menu{count,
                 kMuPulldown,
                 static_cast<int16_t>(row),
                 static_cast<int16_t>(col),
                 static_cast<int16_t>(height),
                 static_cast<int16_t>(width),
                 items,
                 filter,
                 name,
                 nullptr,
                 nullptr,
                 &Pulldown_Border,
                 nullptr,
                 kReadOpts};
}

}  // namespace

MU_Menu Main_Menu;

// The numbers after each table are count, row, column, height and width. Height equals the count
// and width equals the length of the item texts: Mgf_Items has 6 items of 18 characters, hence 6,
// 6 and 18. A new item needs both count and height raised. The menus opened from the bar share its
// columns and start on row 4, two below it.
void MainMenu_Reset() {
  Help_Menu = Pulldown(Help_Items, 5, 4, 1, 5, 15, Pulldown_KeyFilter, "helpmenu");
  Mgf_Menu = Pulldown(Mgf_Items, 6, 4, 15, 6, 18, Pulldown_KeyFilter, "Mgf_menu");
  Def_Menu = Pulldown(Def_Items, 2, 6, 22, 2, 17, nullptr, "Def_menu");
  File_Format_Menu = Pulldown(File_Format_Items, 2, 9, 32, 2, 26, nullptr, "File_Format_menu");
  PFD_Menu = Pulldown(PFD_Items, 2, 6, 22, 2, 21, nullptr, "PFD_menu");
  Vew_Menu = Pulldown(Vew_Items, 2, 4, 34, 2, 16, Pulldown_KeyFilter, "Vew_menu");
  Pop_Menu = Pulldown(Pop_Items, 3, 4, 47, 3, 17, Pulldown_KeyFilter, "Pop_menu");
  End_Menu = Pulldown(End_Items, 2, 4, 67, 2, 11, Pulldown_KeyFilter, "Endmenu");
  Main_Menu = MU_Menu{5,          kMuHorizontal | kMuKeep,
                      0,          0,
                      25,         80,
                      Main_Items, Mainbar_KeyFilter,
                      "mainmenu", nullptr,
                      Main_Keys,  &No_Border,
                      nullptr,    kReadOpts};
}
