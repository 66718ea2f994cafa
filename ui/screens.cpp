/*
 * Turns entries of the screen table into windows and manages their lifetime. Screen_Window decodes
 * a picture once and caches the window in its entry, so later calls share it along with whatever
 * has been drawn into it. Show_Screen displays that shared window, while Show_ScreenCopy displays
 * a separate one that the caller must drop. Replacing or freeing the table destroys the cached
 * windows, so handles to them must not be kept across that.
 */
#include "ui/screens.h"

#include "platform/bios/console.h"
#include "ui/screen_file.h"

namespace {

NVW_Screen* Entry(int number) {
  Screen_Table* t = NVW_Table;
  if (!t || number < 0 || number >= t->count()) return nullptr;
  return &t->screens[number];
}

}  // namespace

Window Screen_Window(int number, int decorate) {
  NVW_Screen* s = Entry(number);
  if (!s) return nullptr;
  // An existing window is returned as it is; decorate and the stored planes matter only when it is
  // created.
  if (s->window) return s->window;
  Window w = WN_Create(s->height, s->width, s->attr);
  if (!w) return nullptr;
  if (decorate) {
    WN_SetOption(w, kOptDecorate, 1);
    WN_SetOption(w, kOptBit4, 0);
  }
  const long cells = static_cast<long>(s->width) * s->height;
  NVW_NEW_un_krumble(w->image.data(), cells, s, kPlaneChars);
  NVW_NEW_un_krumble(w->image.data(), cells, s, kPlaneAttrs);
  s->window = w;
  return w;
}

Window Show_Screen(int number, Win_Loc* loc, const Win_Border* border, int decorate) {
  NVW_Screen* s = Entry(number);
  if (!s || !loc) return nullptr;
  loc->row = s->row;
  loc->col = s->col;
  Window w = Screen_Window(number, decorate);
  // The window remains cached in the entry even if displaying it fails, and loc has already been
  // filled in.
  if (!w) return nullptr;
  // A screen that is up already stays where it is.
  if (!w->shown && !WN_Display(w, loc, s->height, s->width, 0, 0, border)) return nullptr;
  return w;
}

Window Show_ScreenCopy(int number, Win_Loc* loc, const Win_Border* border, int decorate) {
  NVW_Screen* s = Entry(number);
  if (!s || !loc) return nullptr;
  Window w = Screen_Window(number, decorate);
  if (!w) return nullptr;
  Window copy = WN_Create(w->rows, w->cols, w->attr);
  if (!copy) return nullptr;
  // Copies the cells as they are now in the screen's own window instead of decoding again; that
  // window need not be on display.
  copy->image = w->image;
  loc->row = s->row;
  loc->col = s->col;
  if (!WN_Display(copy, loc, copy->rows, copy->cols, 0, 0, border)) {
    WN_Destroy(copy);
    return nullptr;
  }
  return copy;
}

void Drop_Window(Window* handle) {
  if (!handle || !*handle) return;
  // The handle may be the table slot itself, as with Drop_Screen, and the loop below clears that
  // slot, so the window is remembered separately.
  Window w = *handle;
  int value = 0;
  if (!WN_GetOption(w, kOptDecorate, &value)) {
    Con_Printf("Error: cant get options for window\n\n");
  }
  if (w->shown) WN_Remove(w);
  // A screen's own window dropped through another handle leaves no stale slot.
  if (Screen_Table* t = NVW_Table) {
    for (int i = 0; i < t->count(); ++i) {
      if (t->screens[i].window == w) t->screens[i].window = nullptr;
    }
  }
  WN_Destroy(w);
  *handle = nullptr;
}

void Remove_Screen(int number) {
  NVW_Screen* s = Entry(number);
  if (s && s->window && s->window->shown) WN_Remove(s->window);
}

void Destroy_Screen(int number) {
  NVW_Screen* s = Entry(number);
  if (!s || !s->window) return;
  WN_Destroy(s->window);
  s->window = nullptr;
}

// The next Screen_Window call for this number decodes the stored picture afresh, without anything
// drawn into the dropped window.
void Drop_Screen(int number) {
  NVW_Screen* s = Entry(number);
  if (s) Drop_Window(&s->window);
}
