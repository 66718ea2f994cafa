/*
 * Checks the bytes that ScreenWriter produces, either by replaying them on a small terminal model
 * or by comparing them with exact strings. A Screen supplies cells and cursor to update, and the
 * returned string goes to TinyVt::Play, which hands control sequences to Csi and characters to
 * Put. The writer remembers what it last sent, so the order of update calls matters: most
 * difference tests make a full first update and then look at the second. The model fails the test
 * on a final byte or attribute code it does not know, so new kinds of output must be added there
 * as well.
 */
#include "platform/term/screen_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Just enough of a VT terminal to replay what the writer sends.
class TinyVt {
 public:
  // Colours are kept as the raw SGR codes, with -1 for the terminal's default. The defaulted
  // comparison covers all the fields, so a stray underline fails a test just as a wrong colour
  // does.
  struct Pen {
    int fg = -1, bg = -1;
    bool bold = false, underline = false, blink = false, reverse = false, conceal = false;
    bool operator==(const Pen&) const = default;
  };
  struct Glyph {
    std::string text = " ";
    Pen pen;
  };

  TinyVt(int rows, int cols) : rows_(rows), cols_(cols), grid_(rows * cols) {}

  // Cursor, pen and grid persist between calls, so a later update can be replayed on top of an
  // earlier one.
  void Play(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
      unsigned char b = s[i];
      if (b == 0x1b) {
        ASSERT_LT(i + 1, s.size());
        ASSERT_EQ(s[i + 1], '[') << "only CSI expected at " << i;
        // Skips parameters up to the final byte, which lies in 0x40 to 0x7e. For ESC [6;11H, j
        // runs from 2 to 6, Csi gets "6;11" and 'H', and reading resumes at 7.
        size_t j = i + 2;
        while (j < s.size() && (s[j] < 0x40 || s[j] > 0x7e)) ++j;
        ASSERT_LT(j, s.size()) << "unterminated CSI";
        Csi(s.substr(i + 2, j - i - 2), s[j]);
        i = j + 1;
      } else {
        ASSERT_GE(b, 0x20) << "control byte " << int(b);
        // The UTF-8 lead byte gives the length of the character, which fills one cell however many
        // bytes it has. Code 0xC9 of the PC set is sent as E2 95 94, and 0xE2 gives 3.
        size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        Put(s.substr(i, len));
        i += len;
      }
    }
  }

  const Glyph& At(int r, int c) const { return grid_[r * cols_ + c]; }
  int row() const { return row_; }
  int col() const { return col_; }
  bool cursor_visible() const { return visible_; }
  int cursor_style() const { return style_; }
  int glyphs_written() const { return written_; }
  std::string Text(int r, int c, int n) const {
    std::string s;
    for (int k = 0; k < n; ++k) s += At(r, c + k).text;
    return s;
  }

 private:
  // An empty parameter counts as 0, and characters such as '?' or a space are skipped: "0;97;44"
  // gives {0, 97, 44}, "?25" gives {25} and "" gives {0}. The result has at least one entry, so
  // callers may use v[0] without a check.
  static std::vector<int> Params(const std::string& p) {
    std::vector<int> v;
    int cur = 0;
    bool any = false;
    for (char ch : p) {
      if (ch >= '0' && ch <= '9') {
        cur = cur * 10 + (ch - '0');
        any = true;
      } else if (ch == ';') {
        v.push_back(any ? cur : 0);
        cur = 0;
        any = false;
      }
    }
    v.push_back(any ? cur : 0);
    return v;
  }

  void Csi(const std::string& p, char final) {
    std::vector<int> v = Params(p);
    // A sequence after a character in the last column cancels the pending wrap, so the cursor does
    // not slip to the next row.
    wrap_ = false;
    switch (final) {
      case 'H':
        // Positions on the wire start at 1, and 0 or a left-out value means 1. "4;8" therefore
        // gives row 3, column 7.
        row_ = std::max(v[0], 1) - 1;
        col_ = (v.size() > 1 ? std::max(v[1], 1) : 1) - 1;
        ASSERT_LT(row_, rows_);
        ASSERT_LT(col_, cols_);
        break;
      case 'C':
        col_ += std::max(v[0], 1);
        ASSERT_LT(col_, cols_);
        break;
      case 'J':
        ASSERT_EQ(v[0], 2);
        // The blanks take the current pen, so the attributes in force at the time of an erase show
        // up in the grid.
        for (auto& g : grid_) g = Glyph{" ", pen_};
        break;
      case 'm':
        // The codes act from left to right, so a leading 0 clears the old pen before the others
        // build the new one.
        for (int x : v) Sgr(x);
        break;
      case 'h':
      case 'l':
        // Cursor visibility is the one mode accepted here; a writer that switched screens or paste
        // mode would fail.
        ASSERT_EQ(p, "?25");
        visible_ = final == 'h';
        break;
      case 'q':
        // The space belongs to the command, so "4 q" arrives as p = "4 " and gives style 4.
        ASSERT_EQ(p.back(), ' ');
        style_ = v[0];
        break;
      default:
        FAIL() << "unexpected CSI final " << final;
    }
  }

  void Sgr(int x) {
    if (x == 0)
      pen_ = Pen{};
    else if (x == 1)
      pen_.bold = true;
    else if (x == 4)
      pen_.underline = true;
    else if (x == 5)
      pen_.blink = true;
    else if (x == 7)
      pen_.reverse = true;
    else if (x == 8)
      pen_.conceal = true;
    else if ((x >= 30 && x <= 37) || (x >= 90 && x <= 97))
      pen_.fg = x;
    else if (x >= 40 && x <= 47)
      pen_.bg = x;
    else
      ADD_FAILURE() << "unexpected SGR " << x;
  }

  // Models the delayed wrap of a VT: a character in the last column leaves the cursor there, and
  // only the next character moves down. The bottom right cell can thus be filled without
  // scrolling, while one more character after it fails the test.
  void Put(const std::string& glyph) {
    if (wrap_) {
      wrap_ = false;
      col_ = 0;
      ASSERT_LT(++row_, rows_) << "writer made the terminal scroll";
    }
    grid_[row_ * cols_ + col_] = Glyph{glyph, pen_};
    ++written_;
    if (col_ + 1 == cols_)
      wrap_ = true;
    else
      ++col_;
  }

  int rows_, cols_;
  std::vector<Glyph> grid_;
  int row_ = 0, col_ = 0;
  bool wrap_ = false;
  Pen pen_;
  bool visible_ = true;
  int style_ = 0;
  int written_ = 0;
};

// Turns PC colour numbers into ANSI ones by swapping bits 0 and 2, since blue is 1 and red is 4 on
// the PC and the reverse in ANSI.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Bit 7 is blink and bit 3 selects the bright foreground, so the background has only three bits.
// For 0x4E the low digit gives 90 + kAnsi[6] = 93, and the high digit gives 40 + kAnsi[4] = 41.
TinyVt::Pen ColourPen(uint8_t attr) {
  TinyVt::Pen p;
  p.fg = (attr & 8 ? 90 : 30) + kAnsi[attr & 7];
  p.bg = 40 + kAnsi[(attr >> 4) & 7];
  p.blink = attr & 0x80;
  return p;
}

struct Screen {
  std::vector<Cell> cells = std::vector<Cell>(kScreenRows * kScreenCols);
  CursorState cursor;
  Cell& at(int r, int c) { return cells[r * kScreenCols + c]; }
};

// Every character and attribute somewhere on the screen.
Screen Pattern() {
  Screen s;
  // The factors 7 and 13 are odd and the values wrap at 256, so any 256 cells in a row hold each
  // character and each attribute once. Cell 20, for example, gets character 140 and attribute 260
  // - 256 = 4.
  for (int i = 0; i < kScreenRows * kScreenCols; ++i) {
    s.cells[i].ch = static_cast<uint8_t>(i * 7);
    s.cells[i].attr = static_cast<uint8_t>(i * 13);
  }
  s.cursor.row = 12;
  s.cursor.col = 40;
  return s;
}

// Expects the pens of ColourPen, so it suits only a writer in colour mode. It stops at the first
// wrong cell and names its row and column.
void ExpectShows(const TinyVt& vt, Screen& s) {
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenCols; ++c) {
      const Cell& cell = s.at(r, c);
      ASSERT_EQ(vt.At(r, c).text, Cp437_Utf8(cell.ch)) << r << "," << c;
      ASSERT_EQ(vt.At(r, c).pen, ColourPen(cell.attr)) << r << "," << c;
    }
}

TEST(ScreenWriter, FirstUpdateDrawsEveryCellInColour) {
  Screen s = Pattern();
  ScreenWriter w(true);
  TinyVt vt(25, 80);
  vt.Play(w.update(s.cells.data(), s.cursor, 25, 80));
  ExpectShows(vt, s);
  EXPECT_EQ(vt.row(), 12);
  EXPECT_EQ(vt.col(), 40);
  EXPECT_TRUE(vt.cursor_visible());
  EXPECT_EQ(vt.cursor_style(), 4);  // underline for lines 6-7
}

TEST(ScreenWriter, LaterUpdatesSendOnlyChangedCells) {
  Screen s = Pattern();
  ScreenWriter w(true);
  TinyVt vt(25, 80);
  vt.Play(w.update(s.cells.data(), s.cursor, 25, 80));

  // With nothing changed even the cursor position is not sent again.
  EXPECT_EQ(w.update(s.cells.data(), s.cursor, 25, 80), "");

  s.at(0, 0) = Cell{'A', 0x1F};
  s.at(3, 10) = Cell{0xC9, 0x4E};
  s.at(3, 12) = Cell{'z', 0x4E};
  s.at(24, 79) = Cell{0xDB, 0x07};
  // A fresh model counts only the characters of this update, while vt still holds the full screen
  // underneath. The total of 4 also shows that the unchanged cell between columns 10 and 12 was
  // not sent again.
  TinyVt count(25, 80);
  std::string out = w.update(s.cells.data(), s.cursor, 25, 80);
  vt.Play(out);
  count.Play(out);
  ExpectShows(vt, s);
  EXPECT_EQ(count.glyphs_written(), 4);
  EXPECT_EQ(vt.row(), 12);
  EXPECT_EQ(vt.col(), 40);
}

TEST(ScreenWriter, CursorMoveAloneSendsNoCells) {
  Screen s = Pattern();
  ScreenWriter w(true);
  // The output is dropped, but the call is needed: without it the next update would draw the whole
  // screen.
  w.update(s.cells.data(), s.cursor, 25, 80);
  s.cursor.row = 3;
  s.cursor.col = 7;
  EXPECT_EQ(w.update(s.cells.data(), s.cursor, 25, 80), "\x1b[4;8H");
}

TEST(ScreenWriter, CursorShapeAndVisibility) {
  Screen s;
  ScreenWriter w(true);
  w.update(s.cells.data(), s.cursor, 25, 80);
  s.cursor.top = 0;
  EXPECT_EQ(w.update(s.cells.data(), s.cursor, 25, 80), "\x1b[2 q");
  s.cursor.hidden = true;
  EXPECT_EQ(w.update(s.cells.data(), s.cursor, 25, 80), "\x1b[?25l");
  s.cursor.hidden = false;
  s.cursor.top = 6;
  EXPECT_EQ(w.update(s.cells.data(), s.cursor, 25, 80), "\x1b[?25h\x1b[4 q");
}

// One cell changed on a blank screen: the exact bytes for its attribute.
std::string OneCell(bool colour, uint8_t ch, uint8_t attr) {
  // Row 5, column 10 is addressed as 6;11, and the cursor at 0,0 returns as 1;1. Callers therefore
  // expect a move, the attribute, the character and the move back.
  Screen s;
  ScreenWriter w(colour);
  w.update(s.cells.data(), s.cursor, 25, 80);
  s.at(5, 10) = Cell{ch, attr};
  return w.update(s.cells.data(), s.cursor, 25, 80);
}

TEST(ScreenWriter, ColourAttributesInBiosOrder) {
  // In 0x8C the low digit is bright plus colour 4, giving 91. The high digit is blink over
  // background 0, giving 40 and a final 5.
  const struct {
    uint8_t attr;
    const char* sgr;
  } kCases[] = {
      {0x07, "0;37;40"}, {0x1F, "0;97;44"},   {0x4E, "0;93;41"}, {0x30, "0;30;46"},
      {0x62, "0;32;43"}, {0x15, "0;35;44"},   {0x08, "0;90;40"}, {0x8C, "0;91;40;5"},
      {0x79, "0;94;47"}, {0xF0, "0;30;47;5"},
  };
  for (const auto& c : kCases) {
    std::string expected = std::string("\x1b[6;11H\x1b[") + c.sgr + "mX\x1b[1;1H";
    EXPECT_EQ(OneCell(true, 'X', c.attr), expected) << std::hex << int(c.attr);
  }
}

TEST(ScreenWriter, MonochromeAttributes) {
  // The low three bits at 1 mean underline, as in 0x01 and 0x09, and 0x70 is reverse. With 0x00
  // and 0x80 the character is hidden by sending a space in its place, and 0x17 falls back to plain
  // text.
  const struct {
    uint8_t attr;
    const char* sgr;
    const char* glyph;
  } kCases[] = {
      {0x07, "0", "X"},   {0x0F, "0;1", "X"},   {0x70, "0;7", "X"},
      {0x01, "0;4", "X"}, {0x09, "0;1;4", "X"}, {0x87, "0;5", "X"},
      {0x00, "0", " "},   {0x80, "0;5", " "},   {0x17, "0", "X"},
  };
  for (const auto& c : kCases) {
    std::string expected = std::string("\x1b[6;11H\x1b[") + c.sgr + "m" + c.glyph + "\x1b[1;1H";
    EXPECT_EQ(OneCell(false, 'X', c.attr), expected) << std::hex << int(c.attr);
  }
}

TEST(ScreenWriter, SmallTerminalGetsANoticeThenARedraw) {
  Screen s = Pattern();
  ScreenWriter w(true);
  TinyVt small(24, 80);
  small.Play(w.update(s.cells.data(), s.cursor, 24, 80));
  // The notice has 36 characters and is centred: (80 - 36) / 2 = 22 here, and (40 - 36) / 2 = 2 on
  // the narrow terminal.
  EXPECT_EQ(small.Text(11, 22, 36), "Please enlarge the terminal to 80x25");
  EXPECT_FALSE(small.cursor_visible());
  EXPECT_EQ(w.update(s.cells.data(), s.cursor, 24, 80), "");

  // Each new size is replayed on an empty model, so the checks pass only if the whole content is
  // sent again and not just a difference.
  TinyVt narrow(30, 40);
  narrow.Play(w.update(s.cells.data(), s.cursor, 30, 40));
  EXPECT_EQ(narrow.Text(14, 2, 36), "Please enlarge the terminal to 80x25");

  TinyVt big(25, 80);
  big.Play(w.update(s.cells.data(), s.cursor, 25, 80));
  ExpectShows(big, s);
  EXPECT_TRUE(big.cursor_visible());
}

TEST(ScreenWriter, LargerTerminalShowsTheScreenTopLeft) {
  Screen s = Pattern();
  ScreenWriter w(true);
  TinyVt vt(40, 132);
  vt.Play(w.update(s.cells.data(), s.cursor, 40, 132));
  ExpectShows(vt, s);
  // Row 30 and column 100 lie outside the 25 by 80 area, where the writer must leave blanks.
  EXPECT_EQ(vt.Text(30, 0, 3), "   ");
  EXPECT_EQ(vt.Text(0, 100, 3), "   ");
}

TEST(ScreenWriter, InvalidateAndAdapterChangeRedrawEverything) {
  Screen s = Pattern();
  ScreenWriter w(true);
  w.update(s.cells.data(), s.cursor, 25, 80);
  w.invalidate();
  TinyVt vt(25, 80);
  vt.Play(w.update(s.cells.data(), s.cursor, 25, 80));
  // All 25 * 80 = 2000 cells are sent although none has changed. Switching colour has the same
  // effect, since the same attribute then needs other codes.
  EXPECT_EQ(vt.glyphs_written(), 2000);

  w.set_colour(false);
  TinyVt mono(25, 80);
  mono.Play(w.update(s.cells.data(), s.cursor, 25, 80));
  EXPECT_EQ(mono.glyphs_written(), 2000);
}

}  // namespace
