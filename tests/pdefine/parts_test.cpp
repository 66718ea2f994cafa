/*
 * Runs whole groups of printer questions from one key script and checks the PRN_Def they fill in.
 * Keys are consumed in question order, so adding or dropping a question shifts the answers after
 * it. The -1 status and the zero from Unread() catch a script that no longer fits.
 */
#include "pdefine/parts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/pdefine/script_console.h"

namespace {

PRN_Ctl_Str Ctl(std::initializer_list<uint8_t> codes) {
  PRN_Ctl_Str s{};
  for (uint8_t c : codes) s.Codes[s.Count++] = c;
  return s;
}

TEST(ControlStringsPart, OffStringsFollowTheirOnStrings) {
  struct Case {
    const char* what;
    // Four backspaces empty "1b,45", since the one that removes the 4 also takes the comma. That
    // script has one Enter fewer because the question for the off string is then skipped.
    std::string keys;
    bool bold_off_asked;
    int bold_off_count;
  } cases[] = {
      {"bold kept", "\r\r\r\r\r", true, 2},
      {"bold emptied", "\r\b\b\b\b\r\r\r", false, 0},
  };
  for (const Case& c : cases) {
    PRN_Def def{};
    def.Bold_On = Ctl({0x1b, 0x45});
    def.Bold_Off = Ctl({0x1b, 0x46});
    // The filler must be wiped even though this string is never asked for.
    std::memset(&def.Under_Off, 0x77, sizeof def.Under_Off);  // left over, Under_On is empty
    ScriptConsole sc(c.keys);
    EXPECT_EQ(-1, Catching([&] { Pd_AskControlStrings(sc.console, &def); })) << c.what;
    EXPECT_EQ(0u, sc.keys.Unread()) << c.what;
    EXPECT_EQ(c.bold_off_asked,
              sc.out.text.find("\n  Enter the ASCII string to disable bold print. 1b,46") !=
                  std::string::npos)
        << c.what;
    EXPECT_EQ(std::string::npos, sc.out.text.find("disable underline")) << c.what;
    EXPECT_EQ(c.bold_off_count, def.Bold_Off.Count) << c.what;
    if (!c.bold_off_count) {
      EXPECT_EQ(0, def.Bold_Off.Codes[0]) << c.what;
    }
    const PRN_Ctl_Str zero{};
    EXPECT_EQ(0, std::memcmp(&zero, &def.Under_Off, sizeof zero)) << c.what;
  }
}

TEST(MiscellanyPart, NumbersAndTheBackspaceCode) {
  struct Case {
    const char* what;
    std::string keys;  // name, device, graphics, hics, backspace, continue
    double hics;
    uint8_t backspace;
    int16_t graphics;
  } cases[] = {
      {"proposals", "\r\r\r\r\r\r", 0.0, 8, 0},
      {"typed", "\r\ry240\r\b\b0d\r\r", 240.0, 0x0d, 1},
      {"no leading number", "\r\r\rx5\r\r\r", 0.0, 8, 0},
      {"backspace emptied keeps the proposal", "\r\r\r\r\b\b\r\r", 0.0, 8, 0},
  };
  for (const Case& c : cases) {
    PRN_Def def{};
    ScriptConsole sc(c.keys);
    EXPECT_EQ(-1, Catching([&] { Pd_AskMiscellany(sc.console, &def); })) << c.what;
    EXPECT_EQ(0u, sc.keys.Unread()) << c.what;
    EXPECT_EQ(c.hics, def.Hics_Per_Inch) << c.what;
    EXPECT_EQ(c.backspace, def.Backspace) << c.what;
    EXPECT_EQ(c.graphics, def.Graphics) << c.what;
    EXPECT_EQ("lpt1", PRN_Text(def.Device)) << c.what;
  }
}

TEST(HeadPositioningPart, OffsetTakesASign) {
  PRN_Def def{};
  def.Offset = 7;
  // lead in, lead out, strategy, offset, font reset, spaces, continue
  ScriptConsole sc("\r\r2\b-12\ryn\r");
  // The 2, y and n answer without Enter. The backspace rubs out the proposed 7 before -12 is
  // typed.
  EXPECT_EQ(-1, Catching([&] { Pd_AskHeadPositioning(sc.console, &def); }));
  EXPECT_NE(std::string::npos, sc.out.text.find("Enter any offset value. 7\b \b-12"));
  EXPECT_EQ(-12, def.Offset);
  EXPECT_EQ(2, def.Strategy);
  EXPECT_EQ(1, def.Font_Reset);
  EXPECT_EQ(0, def.Space_Justify);
}

}  // namespace
