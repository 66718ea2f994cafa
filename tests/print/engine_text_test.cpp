#include <string>

#include "tests/print/engine_fixture.h"

namespace {

class Engine_Text : public Engine_Test {};

struct Attr_Case {
  const char* what;
  std::string bold_on, bold_off, under_on, under_off;
  int attr_codes;
  std::string text;
  std::string bytes;
};

// Bold and underline by the printer's commands, or by overstriking when it
// has none; codes 2 and 21 in the text switch them.
TEST_F(Engine_Text, BoldAndUnderlineByCommandOrOverstrike) {
  const Attr_Case cases[] = {
      {"bold overstruck", "", "", "", "", 1, "\002A", "A\bA"},
      {"underline overstruck", "", "", "", "", 1, "\025A", "A\b_"},
      {"both overstruck", "", "", "", "", 1, "\002\025A", "A\b_\bA"},
      {"bold by command", "\033E", "\033F", "", "", 1, "\002Ab\002c", "\033EAb\033Fc"},
      {"underline by command", "", "", "\033-1", "\033-0", 1, "\025A\025", "\033-1A\033-0"},
      {"wide and control codes never overstruck", "", "", "", "", 1, "\002\xe1\033", "\xe1\033"},
      {"codes printed when switched off", "\033E", "", "", "", 0, "\002A", "\002A"},
  };
  for (const Attr_Case& c : cases) {
    PRN_Def def = Plain_Def();
    def.Graphics = 1;
    Set_Ctl(&def.Bold_On, c.bold_on);
    Set_Ctl(&def.Bold_Off, c.bold_off);
    Set_Ctl(&def.Under_On, c.under_on);
    Set_Ctl(&def.Under_Off, c.under_off);
    Open(def);
    PRN_Set(11, c.attr_codes);
    PRN_Puts(c.text.c_str());
    EXPECT_EQ(c.bytes, Sent()) << c.what;
    PRN_Close();
  }
}

// Attributes come back after every new line for printers that drop them.
TEST_F(Engine_Text, NewLineSendsTheAttributesAgain) {
  PRN_Def def = Plain_Def();
  Set_Ctl(&def.Bold_On, "\033E");
  Set_Ctl(&def.Under_On, "\033-1");
  Open(def);
  PRN_Puts("\002\025a\nb");
  EXPECT_EQ("\033E\033-1a\n\r\033-1\033Eb", Sent());
  // A reset keeps the states, only the printer forgets them.
  PRN_Reset();
  EXPECT_EQ(-1, PRN_Get(8));
  EXPECT_EQ(-1, PRN_Get(9));
}

TEST_F(Engine_Text, BoxCharactersAreReplacedWithoutGraphics) {
  const std::string box = "\xb3\xba\xc4\xcd\xda\xc0\xb4\xb2\xdb";
  PRN_Def def = Plain_Def();
  def.Graphics = 0;
  Open(def);
  PRN_Puts(box.c_str());
  EXPECT_EQ("||--+++\xb2\xdb", Sent());  // 178 and 219 are no lines
  PRN_Close();
  def.Graphics = 1;
  Open(def);
  PRN_Puts(box.c_str());
  EXPECT_EQ(box, Sent());
}

// The right margin is where the next character would end beyond it; new
// lines start at the left margin (the half hic each move adds included).
TEST_F(Engine_Text, TextWrapsAtTheRightMargin) {
  Open(Plain_Def());  // 12 hics a character
  PRN_Set(4, 0.5);    // 60 hics: five characters
  PRN_Puts("abcdefg");
  EXPECT_EQ("abcde\n\rfg", Sent());
  EXPECT_EQ(2, PRN_Get(1));
  PRN_Reset();
  Clear();
  PRN_Set(4, 0.5);
  PRN_Set(5, 0.2);  // 24 hics: two spaces and half a hic in
  PRN_Puts("abcdefg");
  EXPECT_EQ("  ab\n\r  cd\n\r  ef\n\r  g", Sent());
}

struct Fit_Case {
  const char* what;
  const char* text;
  std::string printed;
  const char* rest;  // null: none
};

// Room for nine characters of 12 hics between 0 and 0.9 inch.
TEST_F(Engine_Text, LineFitsWholeWordsAndReturnsTheRest) {
  const Fit_Case cases[] = {
      {"three words", "abc def ghi", "abc def", "ghi"},
      {"exactly the room does not fit", "abc defgh", "abc", "defgh"},
      {"no space: cut at the room", "abcdefghijk", "abcdefghi", "jk"},
      {"fits", "abc def", "abc def", nullptr},
      {"rest skips one blank and control bytes", "abc def \x01\x81  x", "abc def", "  x"},
      {"empty", "", "", nullptr},
  };
  for (const Fit_Case& c : cases) {
    Open(Plain_Def());
    const char* rest = PRN_Line(0, 0.9, PRN_ALIGN_LEFT, c.text);
    EXPECT_EQ(c.printed, Sent()) << c.what;
    if (c.rest)
      EXPECT_STREQ(c.rest, rest) << c.what;
    else
      EXPECT_EQ(nullptr, rest) << c.what;
    PRN_Close();
  }
  Open(Plain_Def());
  EXPECT_EQ(nullptr, PRN_Line(0.5, 0.5, PRN_ALIGN_LEFT, "abc"));
  EXPECT_EQ("", Sent());
}

struct Justify_Case {
  const char* what;
  int16_t space_justify;
  double right;
  std::string bytes;
};

// Four words with room for twelve characters of 10 hics: three are printed
// and spread to the right limit; the leftmost gap takes the odd unit.
TEST_F(Engine_Text, JustifySharesTheGapsLeftmostFirst) {
  const Justify_Case cases[] = {
      // 125 - 110 = 15 hics over two gaps: 8 and 7.
      {"by hics", 0, 1.25, "abc \033d8def \033d7ghi"},
      // 14 characters of room, 11 used: three spaces over two gaps.
      {"by spaces", 1, 1.35, "abc   def  ghi"},
  };
  for (const Justify_Case& c : cases) {
    PRN_Def def = Plain_Def();
    def.Hics_Per_Inch = 100;
    def.Strategy = 2;
    def.Space_Justify = c.space_justify;
    Set_Ctl(&def.Lead_In, "\033d");
    Open(def);
    EXPECT_STREQ("jkl", PRN_Line(0, c.right, PRN_ALIGN_JUSTIFY, "abc def ghi jkl")) << c.what;
    EXPECT_EQ(c.bytes, Sent()) << c.what;
    PRN_Close();
  }
  // The last piece of a text is printed as it stands.
  Open(Plain_Def());
  EXPECT_EQ(nullptr, PRN_Line(0, 1.25, PRN_ALIGN_JUSTIFY, "ab cd"));
  EXPECT_EQ("ab cd", Sent());
}

struct Place_Case {
  const char* what;
  int align;
  double left, right;
  std::string bytes;
};

// Placing "abc" (36 hics) between limits of 0 and 1.0 inch (120 hics).
TEST_F(Engine_Text, RightAndCentreAlignment) {
  const Place_Case cases[] = {
      // Start at 120 - 36.5 = 83.5: six spaces and 11 hics.
      {"right", PRN_ALIGN_RIGHT, 0, 1.0, "      \033d11abc"},
      // Start at 42: three spaces and 6 hics.
      {"centre", PRN_ALIGN_CENTER, 0, 1.0, "   \033d6abc"},
      {"right margin for -1", PRN_ALIGN_RIGHT, -1, -1, std::string(76, ' ') + "\033d11abc"},
      {"unknown acts as left", 9, 0, 1.0, "abc"},
  };
  for (const Place_Case& c : cases) {
    PRN_Def def = Plain_Def();
    def.Strategy = 2;
    Set_Ctl(&def.Lead_In, "\033d");
    Open(def);
    EXPECT_EQ(nullptr, PRN_Line(c.left, c.right, c.align, "abc")) << c.what;
    EXPECT_EQ(c.bytes, Sent()) << c.what;
    PRN_Close();
  }
}

// Headings are centred by their printed width: codes 2 and 21 take none.
TEST_F(Engine_Text, CentreIgnoresAttributeCodesInTheWidth) {
  PRN_Def def = Plain_Def();
  Set_Ctl(&def.Bold_On, "\033E");
  Set_Ctl(&def.Bold_Off, "\033F");
  Open(def);
  PRN_Center(0, 1.0, "\002abcd\002");  // 48 hics wide: starts at 36
  EXPECT_EQ("   \033Eabcd\033F", Sent());
  // Nothing when the head is already beyond the start.
  Clear();
  PRN_Center(0, 0.5, "abcdefghijkl");
  EXPECT_EQ("", Sent());
}

}  // namespace
