#pragma once
// Screens of the screen file turned into windows. Each screen owns one window
// of its own (made on first use, kept in the screen table); copies belong to
// the caller, who drops them with Drop_Window.
#include "kit/window.h"

// The screen's own window, made from the screen data when it does not exist
// yet; null for a number out of range, no table, or no window. With
// `decorate`, a new window gets option 6 set to 1 and option 34 set to 0.
Window Screen_Window(int number, int decorate);
// Shows the screen's own window at its stored position (written into loc)
// with the border; the window when it is on display, else null.
Window Show_Screen(int number, Win_Loc* loc, const Win_Border* border, int decorate);
// Shows a fresh copy of the screen at its stored position; the caller drops it.
Window Show_ScreenCopy(int number, Win_Loc* loc, const Win_Border* border, int decorate);
// Takes the window off the display when shown, destroys it and clears *handle.
void Drop_Window(Window* handle);

// By screen number; nothing happens for a number out of range.
void Remove_Screen(int number);   // off the display, window kept
void Destroy_Screen(int number);  // window destroyed, slot cleared
void Drop_Screen(int number);     // Drop_Window on the screen's slot
