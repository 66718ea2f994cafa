#include <string>

#include "tests/print/engine_fixture.h"

namespace {

using namespace std::string_literals;

struct Move_Case {
  const char* what;
  double hics_per_inch;
  double cpi;
  int16_t strategy;
  int16_t offset;
  int16_t font_reset;
  std::string lead_in;
  std::string lead_out;
  double move;
  std::string bytes;
  double advance;  // of the head, in hics
};

class Movement : public Engine_Test {};

// Each strategy of head movement, from a head already on the line (after
// one character) so that only the movement itself is sent.
TEST_F(Movement, EachStrategySendsItsCodes) {
  const Move_Case cases[] = {
      {"spaces, then a digit", 120, 10, 2, 0, 0, "\033d", "", 30, "  \033d6", 24 + 0.5 + 6.5},
      {"one digit", 120, 10, 2, 0, 0, "\033d", "", 7, "\033d7", 8},
      {"two digits", 600, 10, 2, 0, 0, "\033d", "", 42, "\033d42", 43},
      {"count byte", 120, 10, 1, 0, 0, "\033b", "\033e", 5, "\033b\x05\033e", 6},
      {"count byte with offset", 120, 10, 1, -2, 0, "\033b", "", 5, "\033b\x03", 6},
      {"repeated lead-in", 120, 10, 0, 0, 0, "\033r", ".", 3, "\033r\033r\033r.", 4},
      {"offset leaves no repetition", 120, 10, 0, -5, 0, "\033r", ".", 3, ".", 4},
      {"bit image", 3600, 10, 3, 0, 0, "\033*", "!", 300,
       "\033*"s + "\x2c\x01"s + std::string(300, '\0') + "!", 301},
      {"font sent again", 120, 10, 2, 0, 1, "\033d", "", 5, "\033d5\033F", 6},
      {"below one hic", 120, 10, 2, 0, 0, "\033d", "", 0.75, "", 0.5},
      {"nothing to move", 120, 10, 2, 0, 0, "\033d", "", 0, "", 0},
      {"backwards", 120, 10, 2, 0, 0, "\033d", "", -4, "", 0},
  };
  for (const Move_Case& c : cases) {
    PRN_Def def = Plain_Def();
    def.Hics_Per_Inch = c.hics_per_inch;
    def.Fonts[0].CPI = c.cpi;
    def.Strategy = c.strategy;
    def.Offset = c.offset;
    def.Font_Reset = c.font_reset;
    Set_Ctl(&def.Lead_In, c.lead_in);
    Set_Ctl(&def.Lead_Out, c.lead_out);
    Set_Ctl(&def.Fonts[0].Select, "\033F");
    Open(def);
    PRN_Putc('x');
    Clear();
    double before = Hics_Position();
    PRN_Move(c.move);
    EXPECT_EQ(c.bytes, Sent()) << c.what;
    EXPECT_DOUBLE_EQ(c.advance, Hics_Position() - before) << c.what;
    PRN_Close();
  }
}

// Coarse printers move with spaces of font 0 and return to the font in use.
TEST_F(Movement, CoarsePrinterMovesWithSpacesOfTheFirstFont) {
  PRN_Def def = Plain_Def();
  def.Hics_Per_Inch = 10;
  def.Fonts[0].CPI = 1;  // 10 hics a character
  def.Font_Count = 2;
  PRN_SetText(def.Fonts[1].Name, "Condensed");
  def.Fonts[1].CPI = 2;  // 5 hics a character
  Set_Ctl(&def.Fonts[0].Select, "\033P");
  Set_Ctl(&def.Fonts[1].Select, "\033C");
  Set_Ctl(&def.Lead_In, "\033d");  // never used below 60 hics per inch
  def.Strategy = 2;
  Open(def);
  PRN_Font_Select(1);
  PRN_Putc('x');
  Clear();
  PRN_Move(13);
  EXPECT_EQ("  \033P   \033C", Sent());
  EXPECT_EQ(1, PRN_Get(13));
}

// Movements are never underlined: the underline command is lifted around
// them.
TEST_F(Movement, UnderlineIsLiftedAroundAMove) {
  PRN_Def def = Plain_Def();
  def.Strategy = 2;
  Set_Ctl(&def.Lead_In, "\033d");
  Set_Ctl(&def.Under_On, "\033U");
  Set_Ctl(&def.Under_Off, "\033u");
  Open(def);
  PRN_Putc('x');
  PRN_Set(9, 1);
  Clear();
  PRN_Move(14);
  EXPECT_EQ("\033u \033d2\033U", Sent());
}

TEST_F(Movement, TabsStopAtWholeTabWidths) {
  PRN_Def def = Plain_Def();  // 12 hics a character, tabs every 60
  def.Strategy = 2;
  Set_Ctl(&def.Lead_In, "\033d");
  Open(def);
  PRN_Puts("\tx\ty");
  // First stop 60: five spaces and the half hic a move always adds; then
  // from 72.5 to the stop at 120: three spaces and 11 hics.
  EXPECT_EQ("     x   \033d11y", Sent());
  Clear();
  PRN_New_Line();
  Clear();
  PRN_Set(4, 1.0);  // a stop on the right margin is never reached
  PRN_Putc('x');
  PRN_Tab();
  PRN_Tab();
  EXPECT_EQ("x    ", Sent());
  EXPECT_DOUBLE_EQ(60.5, Hics_Position());
}

// A tab width far below a hic counts its stops without overflow.
TEST_F(Movement, TinyTabWidthStaysInRange) {
  Open(Plain_Def());
  PRN_Set(16, 1e-300);
  PRN_Putc('x');
  PRN_Tab();
  EXPECT_EQ("x", Sent());
  EXPECT_NEAR(12, Hics_Position(), 1);
}

TEST_F(Movement, LinesAndPagesAreCounted) {
  Open(Plain_Def());
  PRN_Form_Feed();  // on line 1: a whole page of new lines
  std::string page;
  for (int i = 0; i < 66; ++i) page += "\n\r";
  EXPECT_EQ(page, Sent());
  EXPECT_EQ(2, PRN_Get(3));
  EXPECT_EQ(1, PRN_Get(1));
  for (int i = 0; i < 65; ++i) PRN_New_Line();
  EXPECT_EQ(66, PRN_Get(1));
  Clear();
  PRN_Form_Feed();  // on the last line: one new line
  EXPECT_EQ("\n\r", Sent());
  EXPECT_EQ(3, PRN_Get(3));
  PRN_Set(19, 3);
  PRN_Puts("a\nb");
  Clear();
  PRN_Putc('\f');
  EXPECT_EQ("\n\r\n\r", Sent());
  EXPECT_EQ(4, PRN_Get(3));
  PRN_Reset();
  EXPECT_EQ(1, PRN_Get(3));
  EXPECT_EQ(66, PRN_Get(19));
}

}  // namespace
