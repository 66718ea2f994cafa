/*
 * Checks the engine's numbered values: what PRN_Get reports, which settings PRN_Set takes or
 * ignores, and the commands that switching attributes sends. The first two tests run tables of
 * codes. An ignored setting shows by the earlier value still being read back.
 */
#include <cmath>
#include <string>

#include "tests/print/engine_fixture.h"

namespace {

class Engine_Values : public Engine_Test {};

struct Get_Case {
  int code;
  double value;
};

TEST_F(Engine_Values, GetReportsTheStateInInches) {
  PRN_Def def = Plain_Def();
  def.Font_Count = 5;
  const double cpi[] = {10, 16.67, 5, 120, 5};
  for (int i = 0; i < 5; ++i) {
    PRN_SetText(def.Fonts[i].Name, "Font");
    def.Fonts[i].CPI = cpi[i];
  }
  Open(def);
  PRN_Font_Select(1);
  // Code 2 in the text turns bold on and takes no width, which is why value 8 reads -1 and the
  // position counts two characters, about 0.12 inch.
  PRN_Puts("\002ab");
  // Position: two characters of font 1. Code 17: the smallest CPI below 100
  // is 5, first met at font 2; code 18: the largest is font 3's 120.
  const Get_Case cases[] = {
      {1, 1},    {2, 2 / 16.67}, {3, 1},    {4, 8.0}, {5, 0},  {6, 0},   {7, 16.67},
      {8, -1},   {9, 0},         {10, 120}, {11, 1},  {12, 5}, {13, 1},  {14, -1},
      {16, 0.5}, {17, 2},        {18, 3},   {19, 66}, {0, -1}, {20, -1},
  };
  // The tolerance is just above one hic, 1/120 or about 0.0083 inch.
  for (const Get_Case& c : cases) EXPECT_NEAR(c.value, PRN_Get(c.code), 1e-2) << "code " << c.code;
}

struct Set_Case {
  const char* what;
  int code;
  double value;
  // May differ from code: setting the left margin is also checked through the head position.
  int get;
  double expect;
};

// Applied in turn to one printer, each checked after it is set.
TEST_F(Engine_Values, SetKeepsMarginsInOrder) {
  Open(Plain_Def());
  const Set_Case cases[] = {
      {"page below 1 ignored", 3, 0, 3, 1},
      {"whole page number", 3, 4.9, 3, 4},
      {"right margin", 4, 2.0, 4, 2.0},
      {"left margin not beyond the right", 5, 3.0, 5, 0},
      {"left margin", 5, 1.5, 5, 1.5},
      {"at a line start the head follows the left margin", 5, 1.5, 2, 1.5},
      {"right margin not left of the left", 4, 1.0, 4, 2.0},
      {"negative page offset ignored", 6, -1, 6, 0},
      {"page offset", 6, 0.25, 6, 0.25},
      {"tab width above 0 only", 16, 0, 16, 0.5},
      {"tab width left of the right margin only", 16, 3, 16, 0.5},
      {"tab width", 16, 0.25, 16, 0.25},
      {"page length of at least 1", 19, 0, 19, 66},
      {"whole page length", 19, 20.7, 19, 20},
      {"attribute codes off", 11, 0, 11, 0},
      {"CPI cannot be set", 7, 99, 7, 10},
      {"no number ignored", 4, INFINITY, 4, 2.0},
  };
  // Rows build on earlier ones: with the left margin at 1.5 a right margin of 1.0 is refused and
  // 2.0 stays, so their order matters.
  for (const Set_Case& c : cases) {
    PRN_Set(c.code, c.value);
    EXPECT_DOUBLE_EQ(c.expect, PRN_Get(c.get)) << c.what;
  }
}

TEST_F(Engine_Values, SettingAttributesSendsTheirCommands) {
  PRN_Def def = Plain_Def();
  Set_Ctl(&def.Bold_On, "B");
  Set_Ctl(&def.Bold_Off, "b");
  Set_Ctl(&def.Under_On, "U");
  Set_Ctl(&def.Under_Off, "u");
  Open(def);
  PRN_Set(8, 1.7);
  PRN_Set(9, 1);
  // Bold goes off while underline stays on, so only b is sent.
  PRN_Set(8, 0);
  PRN_Set(9, 0.4);  // whole 0: off
  EXPECT_EQ("BUbu", Sent());
  EXPECT_EQ(0, PRN_Get(9));
}

}  // namespace
