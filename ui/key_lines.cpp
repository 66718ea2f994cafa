#include "ui/key_lines.h"

#include "ui/screens.h"

// A fresh copy each time, so a place entered again while its line is up
// (a drive menu inside another chooser) leaves with its own copy.
Key_Line::Key_Line(int screen) {
  Win_Loc loc;  // the screen's stored place is written into it
  Win_Border none;
  window_ = Show_ScreenCopy(screen, &loc, &none, 1);
}

Key_Line::~Key_Line() {
  Drop_Window(&window_);
}
