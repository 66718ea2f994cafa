#pragma once
#include <string>
#include <vector>

#include "platform/term/cell.h"

// Brings a terminal up to date with the 80x25 cell screen: only changed cells,
// CP437 as UTF-8, PC attributes as 16-colour SGR, blink as blink.
class ScreenWriter {
 public:
  explicit ScreenWriter(bool colour = true) : colour_(colour) {}
  void set_colour(bool colour);
  // Forget what the terminal shows; the next update redraws everything.
  void invalidate();
  // Bytes for a terminal of term_rows x term_cols that shows the last update.
  // A terminal smaller than 80x25 gets a short notice instead of the screen.
  std::string update(const Cell* cells, const CursorState& cursor, int term_rows, int term_cols);

 private:
  bool colour_;
  bool valid_ = false;
  bool notice_shown_ = false;
  int notice_rows_ = 0, notice_cols_ = 0;
  std::vector<Cell> shown_;
  CursorState shown_cursor_;
};

// UTF-8 text of one CP437 character (control codes as their glyphs).
const char* Cp437_Utf8(uint8_t ch);
