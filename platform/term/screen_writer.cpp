#include "platform/term/screen_writer.h"

#include <algorithm>
#include <cstring>

namespace {

// BIOS colour order (blue is bit 0) to ANSI order (red is bit 0).
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr const char kNotice[] = "Please enlarge the terminal to 80x25";
constexpr const char kShortNotice[] = "80x25 needed";

void AppendInt(std::string& s, int v) {
  s += std::to_string(v);
}

void MoveTo(std::string& s, int row, int col) {
  s += "\x1b[";
  AppendInt(s, row + 1);
  s += ';';
  AppendInt(s, col + 1);
  s += 'H';
}

// Text attributes of the monochrome adapter: underline is foreground 1 on
// black, reverse is black on light grey, black on black shows nothing.
bool MonoInvisible(uint8_t attr) {
  return (attr & 0x77) == 0;
}

void MonoSgr(std::string& s, uint8_t attr) {
  s += "\x1b[0";
  int fg = attr & 0x07;
  int bg = (attr >> 4) & 0x07;
  if (MonoInvisible(attr)) {
    // nothing to show: written as a blank
  } else if (bg == 7 && fg == 0) {
    s += ";7";
  } else {
    if (attr & 0x08) s += ";1";
    if (fg == 1 && bg == 0) s += ";4";
  }
  if (attr & 0x80) s += ";5";
  s += 'm';
}

void ColourSgr(std::string& s, uint8_t attr) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  s += "\x1b[0;";
  AppendInt(s, (fg & 8 ? 90 : 30) + kAnsiOf[fg & 7]);
  s += ';';
  AppendInt(s, 40 + kAnsiOf[bg]);
  if (attr & 0x80) s += ";5";
  s += 'm';
}

// DECSCUSR: 2 steady block, 4 steady underline.
void CursorShape(std::string& s, const CursorState& c) {
  bool block = c.top < 5 || c.top > c.bottom;
  s += block ? "\x1b[2 q" : "\x1b[4 q";
}

bool CursorHidden(const CursorState& c) {
  // Start line with bit 5 set is how the BIOS switches the cursor off.
  return c.hidden || (c.top & 0x20) != 0;
}

}  // namespace

void ScreenWriter::set_colour(bool colour) {
  if (colour != colour_) valid_ = false;
  colour_ = colour;
}

void ScreenWriter::invalidate() {
  valid_ = false;
}

std::string ScreenWriter::update(const Cell* cells, const CursorState& cursor, int term_rows,
                                 int term_cols) {
  std::string out;
  if (term_rows < kScreenRows || term_cols < kScreenCols) {
    if (notice_shown_ && notice_rows_ == term_rows && notice_cols_ == term_cols) return out;
    const char* text = term_cols >= static_cast<int>(sizeof kNotice - 1) ? kNotice : kShortNotice;
    int len = std::min(static_cast<int>(std::strlen(text)), std::max(term_cols, 0));
    out += "\x1b[0m\x1b[?25l\x1b[2J";
    MoveTo(out, std::max(term_rows - 1, 0) / 2, std::max(term_cols - len, 0) / 2);
    out.append(text, static_cast<size_t>(len));
    notice_shown_ = true;
    notice_rows_ = term_rows;
    notice_cols_ = term_cols;
    valid_ = false;
    return out;
  }

  constexpr size_t kCells = size_t{kScreenRows} * kScreenCols;
  bool full = !valid_ || notice_shown_ || shown_.size() != kCells;
  if (full) {
    shown_.assign(kCells, Cell{});
    out += "\x1b[0m\x1b[2J";
  }
  int attr = -1;                 // attribute the terminal writes with; unknown at first
  int at_row = -1, at_col = -1;  // where the terminal cursor is, -1 unknown
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const Cell& cell = cells[r * kScreenCols + c];
      Cell& was = shown_[r * kScreenCols + c];
      if (!full && cell == was) continue;
      if (at_row != r || at_col != c) {
        if (at_row == r && at_col < c && c - at_col <= 4) {
          // Short hop forward on the same row.
          out += "\x1b[";
          if (c - at_col > 1) AppendInt(out, c - at_col);
          out += 'C';
        } else {
          MoveTo(out, r, c);
        }
      }
      if (cell.attr != attr) {
        if (colour_)
          ColourSgr(out, cell.attr);
        else
          MonoSgr(out, cell.attr);
        attr = cell.attr;
      }
      out += !colour_ && MonoInvisible(cell.attr) ? " " : Cp437_Utf8(cell.ch);
      was = cell;
      at_row = r;
      // After the last column the terminal waits to wrap; its position is not to be trusted.
      at_col = c + 1 < kScreenCols ? c + 1 : -1;
      if (at_col < 0) at_row = -1;
    }
  }

  CursorState cur = cursor;
  cur.row = std::clamp(cur.row, 0, kScreenRows - 1);
  cur.col = std::clamp(cur.col, 0, kScreenCols - 1);
  bool hidden = CursorHidden(cur);
  bool was_hidden = CursorHidden(shown_cursor_);
  bool moved = cur.row != shown_cursor_.row || cur.col != shown_cursor_.col;
  if (!out.empty() || moved || full) {
    if (at_row != cur.row || at_col != cur.col) MoveTo(out, cur.row, cur.col);
  }
  if (full || hidden != was_hidden) out += hidden ? "\x1b[?25l" : "\x1b[?25h";
  if (!hidden &&
      (full || was_hidden || cur.top != shown_cursor_.top || cur.bottom != shown_cursor_.bottom)) {
    CursorShape(out, cur);
  }
  shown_cursor_ = cur;
  valid_ = true;
  notice_shown_ = false;
  return out;
}
