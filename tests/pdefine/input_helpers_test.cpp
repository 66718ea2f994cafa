/*
 * Feeds scripted keys to the line, yes/no, control-string and strategy prompts, then compares the
 * exact bytes echoed and the value left behind. Each case gets a fresh ScriptConsole, so no keys
 * or output carry over. Catching reports -1 when the helper returned normally and the exit status
 * when it ended the program. Where Unread() is checked, zero means that the helper used the whole
 * script.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pdefine/ctl_editor.h"
#include "pdefine/line_input.h"
#include "pdefine/parts.h"
#include "pdefine/yes_no.h"
#include "tests/pdefine/script_console.h"

namespace {

// Echo of one erased character: step back, overwrite with a space, step back again.
const std::string kRub = "\b \b";

struct LineCase {
  const char* what;
  std::string prefill;
  size_t capacity;
  std::string keys;
  std::string shown;
  std::string text;
  // Code of the key that ended the line, 13 for Enter or 27 for Esc.
  int end_key;
};

TEST(LineInput, EditsAtTheEnd) {
  // Capacity limits typing, not the pre-fill: with 3, the 4 of "1234" only rings, yet "1440" comes
  // back whole. Byte 0xe1 loses its top bit and becomes 0x61, an 'a'.
  const LineCase cases[] = {
      {"typed", "", 8, "abc\r", "abc", "abc", 13},
      {"backspace", "lpt1", 14, "\b\b\b\bprn\r", "lpt1" + kRub + kRub + kRub + kRub + "prn", "prn",
       13},
      {"ctrl-x then esc", "abc", 8, "\x18x\x1b", "abc" + kRub + kRub + kRub + "x", "x", 27},
      {"full field rings", "", 3, "1234\r", "123\a", "123", 13},
      {"outside space..z rings", "", 8, "{~\x01\ta\r", "\a\a\a\aa", "a", 13},
      {"backspace on nothing", "", 8, "\b\r", "", "", 13},
      {"top bit cleared", "", 8, "\xe1\r", "a", "a", 13},
      {"longer pre-fill kept", "1440", 3, "\r", "1440", "1440", 13},
  };
  for (const LineCase& c : cases) {
    ScriptConsole sc(c.keys);
    std::string text = c.prefill;
    int end = -1;
    EXPECT_EQ(-1, Catching([&] { end = Pd_GetLine(sc.console, &text, c.capacity); })) << c.what;
    EXPECT_EQ(c.shown, sc.out.text) << c.what;
    EXPECT_EQ(c.text, text) << c.what;
    EXPECT_EQ(c.end_key, end) << c.what;
    EXPECT_EQ(0u, sc.keys.Unread()) << c.what;
  }
}

TEST(KeyReading, CtrlCEndsWithStatusZeroAndEndOfInputWithOne) {
  // The z after Ctrl-C must not be echoed: the program ends at once, before another key is
  // handled.
  ScriptConsole sc("ab\x03z");
  std::string text;
  EXPECT_EQ(0, Catching([&] { Pd_GetLine(sc.console, &text, 8); }));
  EXPECT_EQ("ab\n*** ^c exit ***\n", sc.out.text);
  EXPECT_FALSE(sc.console.input_ended);

  // This script runs dry without an end key, so the key source gives -1 and the helper ends the
  // program.
  ScriptConsole ended("ab");
  EXPECT_EQ(PD_EXIT_INPUT_ENDED, Catching([&] { Pd_GetLine(ended.console, &text, 8); }));
  EXPECT_TRUE(ended.console.input_ended);
}

TEST(YesNo, DefaultsAnswersAndIgnoredKeys) {
  struct Case {
    bool default_yes;
    std::string keys;
    std::string shown;
    bool yes;
  } cases[] = {
      {true, "\r", " (Y/n)  Yes\n", true},
      {false, "\r", " y/N)  No \n", false},
      {true, "x\x1b N", " (Y/n)  No \n", false},
      {false, "Y", " y/N)  Yes\n", true},
  };
  for (const Case& c : cases) {
    ScriptConsole sc(c.keys);
    // Starts as the opposite of the expected answer, so a helper that never answers fails the
    // check.
    bool yes = !c.yes;
    Catching([&] { yes = Pd_AskYesNo(sc.console, c.default_yes); });
    EXPECT_EQ(c.shown, sc.out.text) << c.keys;
    EXPECT_EQ(c.yes, yes) << c.keys;
  }
}

TEST(YesNo, ContinueQuestionSitsOnRow23AndIsClearedAfter) {
  ScriptConsole sc("n");
  bool yes = true;
  Catching([&] { yes = Pd_AskContinue(sc.console); });
  EXPECT_FALSE(yes);
  EXPECT_EQ(At(23, 0) + "Do you wish to continue? (Y/n)  No \n" + ClearRow(23), sc.out.text);
}

struct CtlCase {
  const char* what;
  std::vector<uint8_t> before;
  int capacity;
  std::string keys;
  std::string shown;
  std::vector<uint8_t> after;
};

TEST(ControlStringEditor, HexCodesWithAutomaticCommas) {
  // At capacity nine, the first list leaves room for one more code and the second for none.
  const std::vector<uint8_t> eight = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<uint8_t> nine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // A code is two hex digits, and a third digit is swallowed to make the comma: "1b45" shows
  // "1b,5" and stores 1b 05. Backspace over a code's only digit takes the comma as well, so in
  // "1b,4\b5" the 5 turns into a new comma, and that trailing comma adds no code. Esc shows "="
  // until the next key replaces it with its own code, but is ignored after a single digit.
  const CtlCase cases[] = {
      {"comma typed", {}, 9, "1b,45\r", "1b,45", {0x1b, 0x45}},
      {"third digit becomes the comma", {}, 9, "1b45\r", "1b,5", {0x1b, 0x05}},
      {"esc takes the next key's code", {}, 9, "\x1b\x1b\r", "=" + kRub + "1b,", {0x1b}},
      {"esc code without room for a comma",
       eight,
       9,
       ",\x1b"
       "A\r",
       "01,02,03,04,05,06,07,08,=" + kRub + "41",
       {1, 2, 3, 4, 5, 6, 7, 8, 0x41}},
      {"capacity one", {0x08}, 1, "1\b\b0d\r", "08\a" + kRub + kRub + "0d", {0x0d}},
      {"tenth code refused", nine, 9, ",5\r", "01,02,03,04,05,06,07,08,09\a\a", nine},
      {"shown code is complete", {0x1b, 0x45}, 9, "46\r", "1b,45,6", {0x1b, 0x45, 0x06}},
      {"backspace drops the comma too", {}, 9, "1b,4\b5\r", "1b,4" + kRub + kRub + ",", {0x1b}},
      {"empty code is zero", {}, 9, "1b,,45\r", "1b,,45", {0x1b, 0x00, 0x45}},
      {"letters folded, others ignored",
       {},
       9,
       "gA\x1b"
       "F\r",
       "af",
       {0xaf}},
      {"enter on nothing empties", {0x1b}, 9, "\b\b\r", "1b" + kRub + kRub, {}},
  };
  for (const CtlCase& c : cases) {
    PRN_Ctl_Str s;
    // The filler makes bytes beyond Count recognisable, so stale codes cannot pass for edited
    // ones.
    std::memset(&s, 0xCC, sizeof s);
    s.Count = static_cast<uint8_t>(c.before.size());
    if (!c.before.empty()) std::memcpy(s.Codes, c.before.data(), c.before.size());
    ScriptConsole sc(c.keys);
    EXPECT_EQ(-1, Catching([&] { Pd_EditCtl(sc.console, &s, c.capacity); })) << c.what;
    EXPECT_EQ(c.shown, sc.out.text) << c.what;
    EXPECT_EQ(c.after, std::vector<uint8_t>(s.Codes, s.Codes + s.Count)) << c.what;
    EXPECT_EQ(0u, sc.keys.Unread()) << c.what;
  }
}

TEST(ControlStringEditor, NeverShowsMoreThanTheField) {
  PRN_Ctl_Str s;
  std::memset(&s, 0x11, sizeof s);
  s.Count = 200;  // read from a damaged file
  ScriptConsole sc("\r");
  Catching([&] { Pd_EditCtl(sc.console, &s, 9); });
  // The count of 200 is cut to the capacity, both in what is shown and in what Enter stores.
  EXPECT_EQ("11,11,11,11,11,11,11,11,11", sc.out.text);
  EXPECT_EQ(9, s.Count);
}

TEST(StrategyQuestion, TakesOnlyADigitZeroToThreeOrEnter) {
  // The current value is shown first and the answer overwrites it after one backspace: "x9 2"
  // ignores x, 9 and the space, then prints "\b2". A digit answers by itself, without Enter.
  struct Case {
    int16_t current;
    std::string keys;
    std::string shown;
    int16_t strategy;
  } cases[] = {
      {0, "x9 2", "0\b2", 2},
      {3, "\r", "3\b3", 3},
      {1,
       "4a\x1b"
       "0",
       "1\b0", 0},
  };
  for (const Case& c : cases) {
    PRN_Def def{};
    def.Strategy = c.current;
    ScriptConsole sc(c.keys);
    Catching([&] { Pd_AskStrategy(sc.console, &def); });
    EXPECT_EQ(c.shown, sc.out.text) << c.keys;
    EXPECT_EQ(c.strategy, def.Strategy) << c.keys;
    EXPECT_EQ(0u, sc.keys.Unread()) << c.keys;
  }
}

}  // namespace
