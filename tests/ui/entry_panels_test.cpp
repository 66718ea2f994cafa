// The password and name panels on a headless terminal.
#include "ui/entry_panels.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/window.h"
#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "platform/term/headless_terminal.h"
#include "tests/support/build_dir.h"
#include "tests/support/headless_machine.h"
#include "tests/support/screen_text.h"
#include "ui/display.h"
#include "ui/screen_file.h"

namespace {

constexpr int kTop = 11, kLeft = 13;  // the panel's default place

// Fixture that loads the screen file from the build directory, which has to be built before these
// tests run. The three colours differ, so a test can tell a prompt, a field and an error apart by
// attribute alone.
class Panels : public ::testing::Test {
 protected:
  void SetUp() override {
    Attr_Table[5] = 0x1B;   // prompts and the message line
    Attr_Table[6] = 0x30;   // fields
    Attr_Table[21] = 0x4F;  // errors
    FILE* f = fopen(Build_File("cfs_c.nvw").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(NVW_ReadScreenStream(f, &NVW_Table), 1);
    fclose(f);
  }
  void TearDown() override { NVW_FreeScreens(NVW_Table); }
  HeadlessMachine machine;
  HeadlessTerminal& term = machine.term;
};

TEST_F(Panels, PasswordIsMaskedTrimmedAndConfirmedWithEnter) {
  // Room for the 32 characters a password may have and the closing null.
  char buffer[33] = {};
  bool seen = false;
  term.type("  my secret  ");
  term.when_idle([&] {
    std::string prompt = "Enter Password to Read CLF";
    // The 26 characters are centred in 50 columns: (50 - 26) / 2 = 12 blanks, and one more column
    // before them.
    EXPECT_EQ(Screen_Text(kTop + 1, kLeft + (50 - 26) / 2 + 1, 26), prompt) << Screen_Dump();
    // The two leading blanks stay visible as blanks, the nine characters of "my secret" become
    // stars, and the trailing blanks are not masked. All outer blanks are trimmed from the result.
    EXPECT_EQ(Screen_Text(kTop + 3, kLeft + 9, 14), "  *********   ")
        << "the inner blank is masked";
    EXPECT_EQ(Screen_Attr(kTop + 3, kLeft + 9), 0x30);
    EXPECT_NE(Screen_Text(kTop + 5, 0).find("ESC - Abort <\xD9 or F10 to Confirm"),
              std::string::npos);
    seen = true;
  });
  // Enter is queued after the check, so the panel is still open when the screen is examined.
  term.type("\r");
  EXPECT_TRUE(Get_Pass(buffer, "Enter Password to Read CLF", -1, -1));
  EXPECT_STREQ(buffer, "my secret");
  EXPECT_TRUE(seen);
  // This searches all that was sent to the terminal, not just the final screen.
  EXPECT_EQ(term.output().find("secret"), std::string::npos) << "password reached the terminal";
  EXPECT_TRUE(WN_DisplayList().empty());
}

TEST_F(Panels, BlankPasswordIsRefusedUntilSomethingIsTyped) {
  char buffer[33] = {};
  int bells_before = 0;
  term.when_idle([&] { bells_before = term.bells(); });
  term.type("   \r");
  term.when_idle([&] {
    int col = 0, row = 0;
    ASSERT_TRUE(Screen_Find("That PassWord is Invalid! Enter Another PassWord.", &row, &col))
        << Screen_Dump();
    // The error takes the row of the key help; the next key typed brings the help back.
    EXPECT_EQ(row, kTop + 5);
    EXPECT_EQ(Screen_Attr(row, col), 0x4F);
    EXPECT_EQ(term.bells(), bells_before + 1);
  });
  term.type("x");
  term.when_idle([&] {
    EXPECT_FALSE(Screen_Find("That PassWord", nullptr, nullptr));
    EXPECT_TRUE(Screen_Find("ESC - Abort", nullptr, nullptr));
  });
  term.type("\x1b[21~");  // F10
  EXPECT_TRUE(Get_Pass(buffer, "Enter Password to Protect Directory", -1, -1));
  EXPECT_STREQ(buffer, "x");
}

// The field holds 32 characters: of 33 typed the last is dropped and the rest is accepted.
TEST_F(Panels, PasswordLengthsAndEsc) {
  struct Case {
    std::string typed;
    bool ok;
    std::string password;
  } cases[] = {
      {std::string(32, 'k') + "\r", true, std::string(32, 'k')},
      {std::string(33, 'k') + "\r", true, std::string(32, 'k')},
      {"a b\r", true, "a b"},
      {"abc\x1b", false, ""},
  };
  for (const Case& c : cases) {
    char buffer[33] = {};
    // The BIOS queue holds 15 keys: type in pieces, as a person would.
    for (size_t i = 0; i < c.typed.size(); i += 8) term.type(c.typed.substr(i, 8));
    EXPECT_EQ(Get_Pass(buffer, "Enter Password to protect CLF", -1, -1), c.ok) << c.typed;
    // After Esc only the return value counts; the buffer is not examined.
    if (c.ok) {
      EXPECT_EQ(std::string(buffer), c.password);
    }
  }
}

// Wraps the text in the markers a terminal sends around a bracketed paste.
std::string Pasted(const std::string& text) {
  return "\x1b[200~" + text + "\x1b[201~";
}

// A paste is typed whole into the field, or refused whole with a bell when
// the field has no room for all of it; its line end never confirms a password.
TEST_F(Panels, PasteIntoThePasswordField) {
  const std::string p32 = "Correct-Horse-Battery-Staple-#32";
  ASSERT_EQ(p32.size(), 32u);
  // Room is counted from what the field already holds: after "ab" a paste of 31 would make 33 and
  // is refused whole, while one of 30 makes exactly 32. A line end at the close of a paste is
  // dropped, but one between two lines refuses the paste. Tabs and cursor sequences inside are
  // left out, so only a, b and c remain.
  struct Case {
    const char* name;
    std::vector<std::string> steps;  // each typed when the panel waits
    std::string password;            // empty: Esc ended the panel
    int bells;
  } cases[] = {
      {"32 characters arrive whole", {Pasted(p32), "\r"}, p32, 0},
      {"40 characters are refused whole", {Pasted(std::string(40, 'z')), "\x1b"}, "", 1},
      {"refused paste leaves the field as it was",
       {"ab", Pasted(std::string(31, 'z')), "c\r"},
       "abc",
       1},
      {"paste after typing fits the rest",
       {"ab", Pasted(std::string(30, 'z')), "\r"},
       "ab" + std::string(30, 'z'),
       0},
      {"line end is no F10 on a password", {Pasted("secret\r\n"), "!\r"}, "secret!", 0},
      {"two lines are refused", {Pasted("one\ntwo"), "\x1b"}, "", 1},
      {"controls in a paste mean nothing", {Pasted("a\tb\x1b[Ac"), "\r"}, "abc", 0},
  };
  for (const Case& c : cases) {
    char buffer[33] = {};
    // The terminal counts bells over all cases, so each case compares with the count at its start.
    int bells = term.bells();
    for (const std::string& step : c.steps) term.type(step);
    bool ok = Get_Pass(buffer, "Enter Password to protect CLF", -1, -1);
    EXPECT_EQ(ok, !c.password.empty()) << c.name;
    EXPECT_EQ(std::string(buffer), c.password) << c.name;
    EXPECT_EQ(term.bells() - bells, c.bells) << c.name;
  }
}

TEST_F(Panels, PastedNameWithALineEndIsConfirmed) {
  char name[10] = "        ";
  // No Enter follows: unlike in a password, the line end of the paste itself confirms the name.
  term.type(Pasted("report\n"));
  EXPECT_TRUE(Get_Name(name, -1, -1));
  EXPECT_STREQ(name, "report");
}

TEST_F(Panels, ContainerNameMustBeAPlainDosName) {
  char name[10] = "        ";
  bool checked = false;
  term.type("a.b\r");
  // The name with a dot was refused on Enter, and the panel stays open with the text still in the
  // field.
  term.when_idle([&] {
    EXPECT_EQ(Screen_Text(kTop + 1, kLeft + 8, 38), "Enter Name of Cofferlok File to Create");
    EXPECT_EQ(Screen_Text(kTop + 3, kLeft + 25, 4), ".CLF");
    EXPECT_TRUE(Screen_Find("That Name is Invalid! Enter Another Name.", nullptr, nullptr))
        << Screen_Dump();
    checked = true;
  });
  term.type("\x1b[H");  // Home, then overtype the dot
  // Typed over "a.b" from its start, the three letters replace it completely.
  term.type("abc\r");
  EXPECT_TRUE(Get_Name(name, -1, -1));
  EXPECT_STREQ(name, "abc");
  EXPECT_TRUE(checked);
}

}  // namespace
