/*
 * Builds, shows and runs menus described by MU_Menu records on top of the window kit. MU_Create
 * makes the kit menu and gives it its items and keys, MU_Show also displays it, and MU_Popup goes
 * on into MU_Run, which reads a choice and calls the item's handler until something ends the loop.
 * menu->handle carries the state between calls: null means the menu has to be built. Failures
 * while building end the program through MU_Fail, whereas MU_Show reports a failed display by
 * returning 0.
 */
#include "ui/menu_layer.h"

#include <cstdio>
#include <cstring>

#include "platform/bios/console.h"
#include "platform/term/program_exit.h"
#include "ui/display.h"
#include "ui/help_topics.h"

namespace {

Win_Border DefaultFrame() {
  Win_Border b;
  b.type = kBorderSingle | kTitleTopCentre;
  b.attr = 0x15;
  b.top_title = "Testing";
  b.top_attr = 0x12;
  return b;
}

}  // namespace

// The cleanup hook has to run before Prog_Exit. Callers go on as if this did not return, and
// Fail_New_Menu is declared noreturn on the strength of it.
void MU_Fail(const char* name) {
  Err_Printf("\nMU_ERROR: %s", name);
  if (MU_FailCleanup) MU_FailCleanup();
  Prog_Exit(1);
}

void MU_Fail(const char* name, int number) {
  Err_Printf("\nMU_ERROR: %s: %d", name, number);
  if (MU_FailCleanup) MU_FailCleanup();
  Prog_Exit(1);
}

namespace {

// A menu whose set-up failed gives its new kit menu back before the program ends.
[[noreturn]] void Fail_New_Menu(MU_Menu* menu, const char* name, int number) {
  MN_Destroy(menu->handle);
  menu->handle = nullptr;
  MU_Fail(name, number);
}

}  // namespace

int MU_Create(MU_Menu* menu, uint8_t win_attr, uint8_t high_attr, uint8_t third_attr) {
  bool is_new = false;
  // A handle with no window waiting is reused as it is, and its items are not added again. A
  // supplied window forces a new kit menu.
  if (!menu->handle || menu->window) {
    if (menu->handle && menu->window && menu->handle->win != menu->window)
      MU_Fail("Attempt to pass in Window already attached to Menu");
    if (menu->handle) {
      MN_Destroy(menu->handle);
      menu->handle = nullptr;
    }
    // With a supplied window the kit menu's own window is only a placeholder, destroyed below, so
    // one cell is enough.
    int rows = menu->window ? 1 : menu->height;
    int cols = menu->window ? 1 : menu->width;
    menu->handle = MN_Create(rows, cols, win_attr, high_attr, third_attr, win_attr, 0);
    if (!menu->handle) MU_Fail("mcreate");
    is_new = true;
  }
  // The kit menu takes over the supplied window. menu->window is cleared so that the next call
  // reuses the handle instead of building again.
  if (menu->window && menu->handle->win != menu->window) {
    WN_Destroy(menu->handle->win);
    menu->handle->win = menu->window;
    menu->window = nullptr;
    WN_SetOption(menu->handle->win, kOptBit4, 0);
    WN_SetOption(menu->handle->win, kOptDecorate, 1);
  }
  if (!is_new) return 0;

  // Items with a negative row or column get a running place. Vertical items take row i and column
  // 1; horizontal ones step by the previous text's length plus 2, so "File" at column 1 puts the
  // next at 7. The places are stored in the items because MU_Run finds the chosen item by them.
  int run_row = 0, run_col = 1;
  for (int i = 0; i < menu->count; ++i) {
    MU_Item& item = menu->items[i];
    if (menu->flags & kMuHorizontal) {
      if (i > 0) run_col += static_cast<int>(strlen(menu->items[i - 1].text)) + 2;
    } else {
      run_row = i;
    }
    if (item.row < 0) item.row = static_cast<int16_t>(run_row);
    if (item.col < 0) item.col = static_cast<int16_t>(run_col);
    if (!mnitmkey(menu->handle, item.row, item.col, 0, item.text, item.keys ? item.keys : "", 0))
      Fail_New_Menu(menu, "mnitmkey", KT_Error());
  }
  mnkey(menu->handle, 0, 0, 0x00, 0x3B, kActNone, 0);
  // The list ends at an entry whose ch and scan are both zero.
  for (MU_Key* k = menu->extra_keys; k && (k->ch || k->scan); ++k) {
    if (!mnkey(menu->handle, k->row, k->col, static_cast<uint8_t>(k->ch),
               static_cast<uint8_t>(k->scan), k->action, k->option))
      Fail_New_Menu(menu, "mnkey", KT_Error());
  }
  return 0;
}

int MU_Show(MU_Menu* menu, uint8_t win_attr, uint8_t high_attr, uint8_t third_attr) {
  MU_Create(menu, win_attr, high_attr, third_attr);
  Main_Loc.row = menu->row;
  Main_Loc.col = menu->col;
  Win_Border frame = menu->frame ? *menu->frame : DefaultFrame();
  if (!mnvdisp(menu->handle, &Main_Loc, menu->height, menu->width, 0, 0, &frame)) {
    int err = KT_Error();
    // A menu that is already on the screen counts as success only with kMuMayBeShown; any other
    // display error returns 0.
    if (err != kErrAlreadyShown) {
      Con_Printf("mnvdisp %d", err);
      return 0;
    }
    if (!(menu->flags & kMuMayBeShown)) {
      Con_Printf("mnvdisp - %d", err);
      return 0;
    }
  }
  return 1;
}

// Unlike MU_Show, a display error here ends the program, because MU_Run needs a menu on the
// screen. The return value is that of MU_Run.
int MU_Popup(MU_Menu* menu, uint8_t win_attr, uint8_t high_attr, uint8_t third_attr,
             uint8_t marked_attr) {
  MU_Create(menu, win_attr, high_attr, third_attr);
  Win_Loc loc;
  loc.disp = Is_Color;
  loc.page = 0;
  loc.row = menu->row;
  loc.col = menu->col;
  Win_Border frame = menu->frame ? *menu->frame : DefaultFrame();
  if (!mnvdisp(menu->handle, &loc, menu->height, menu->width, 0, 0, &frame)) {
    int err = KT_Error();
    if (err != kErrAlreadyShown || !(menu->flags & kMuMayBeShown)) MU_Fail("mnvdisp", err);
  }
  return MU_Run(menu, marked_attr);
}

// Returns the last handler's result, or -1 when the read fails. A handler returning 0 keeps the
// menu running unless it is read only once, and an item without a handler counts as 0.
int MU_Run(MU_Menu* menu, uint8_t marked_attr) {
  Window win = menu->handle->win;
  // Kept so that the frame gets its own colour back after a handler has run.
  uint8_t frame_attr = win->border.attr;
  bool once = menu->read_options & 0x03;
  int result = -1;
  for (;;) {
    // The menu's topic stays after it ends, as it always has.
    Help_Topic = menu->name ? menu->name : "MenuHelp";
    int row = 0, col = 0;
    uint8_t ch = 0, scan = 0;
    int err;
    {
      // The inner block ends the filter's scope before the handler is called, so the handler does
      // not run under this menu's filter.
      Scoped_Key_Filter filter(menu->key_filter ? menu->key_filter : Help_KeyFilter);
      err = MN_Read(menu->handle, 0, 0, &row, &col, &ch, &scan, menu->read_options);
    }
    if (err) {
      result = -1;
      break;
    }
    MU_Item* item = nullptr;
    for (int i = 0; i < menu->count && !item; ++i)
      if (menu->items[i].row == row && menu->items[i].col == col) item = &menu->items[i];
    // The kit reports only a position, so a selectable place that matches no item's row and column
    // ends the program.
    if (!item) MU_Fail("row/col menu index", -1);
    MU_KeyRec key{ch, scan};
    MU_Pos pos{static_cast<int16_t>(row), static_cast<int16_t>(col)};
    // The frame changes colour while the handler runs, and only for Enter in a bordered pull-down
    // that goes on reading.
    bool mark = (menu->flags & kMuPulldown) && (win->border.type & 0x1F) != kBorderNone && !once &&
                Is_Enter(ch, scan);
    if (mark) {
      win->border.attr = marked_attr;
      WN_DrawBorder(win);
    }
    result = item->handler ? item->handler(&key, &pos, menu->context) : 0;
    if (mark) {
      win->border.attr = frame_attr;
      WN_DrawBorder(win);
    }
    if (result != 0 || once) {
      // With this bit the handle is dropped without MN_Destroy, and the null makes the clean-up
      // below pass over it.
      if (menu->read_options & 0x02) menu->handle = nullptr;
      break;
    }
  }
  // A menu that is not kept ends with a null handle, so the next MU_Create builds it afresh. A
  // kept one is at most taken off the screen and can be shown again.
  if (!(menu->flags & kMuKeep)) {
    if (!once && menu->handle) MN_Destroy(menu->handle);
    menu->handle = nullptr;
  } else if (menu->handle) {
    if (!(menu->flags & kMuMayBeShown) && !once) WN_Remove(menu->handle->win);
    if (!(menu->flags & kMuKeepCurrent)) {
      // Forgets the current item, unless kMuKeepCurrent asks for it to be remembered.
      menu->handle->current = -1;
    }
  }
  return result;
}
