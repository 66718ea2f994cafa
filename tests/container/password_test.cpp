/*
 * Checks password handling from the bottom up: the case toggle, the 32-byte scrambled block,
 * unlocking a container with one typed password, and the full opening with its repeated prompts.
 * The unlocking tests build a container in memory and pass its stream to CFS_Unlock, either with a
 * password stored by the builder or with a block written over its first 32 bytes. The opening
 * tests save a container to a file and let a scripted object play both the user and the message
 * console, then compare its counters and text. Opening tests that depend on the password run for
 * both the legacy and the secure format.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "container/legacy_constants.h"
#include "container_test_util.h"

namespace {

using Password = Container_Test;

TEST(Password_Toggle, OnlyAsciiLettersChange) {
  EXPECT_EQ(Toggle_Case('A'), 'a');
  EXPECT_EQ(Toggle_Case('z'), 'Z');
  // The first four characters are the direct neighbours of the letter ranges: '@' before 'A', '['
  // after 'Z', '`' before 'a' and '{' after 'z'. An off-by-one bound in the toggle would change
  // one of them.
  for (char c : std::string("@[`{0 ~\x7f")) EXPECT_EQ(Toggle_Case(c), c);
  // 0xC1 is 'A' with the top bit set, and must not pass for a letter.
  EXPECT_EQ(Toggle_Case('\xC1'), '\xC1');
}

std::string Unscrambled(const std::string& password) {
  uint8_t block[32];
  char out[33];
  // The filler makes a missing terminator visible: if the unscrambling did not end a short
  // password itself, 0x55 bytes would trail the returned text. The last byte is zeroed beforehand
  // so that reading the result stays in bounds even then.
  std::memset(out, 0x55, sizeof out);
  out[32] = 0;
  CFS_Scramble_Pass(password.c_str(), block);
  CFS_Unscramble_Pass(block, out);
  EXPECT_EQ(out[32], 0);
  return out;
}

// Lengths 31 and 32 are the edge: 31 characters leave one byte of the block for the marker, 32
// leave none, so the end must then come from the block size.
TEST(Password_Scramble, RoundTripsLengthsCaseAndBlanks) {
  const std::string cases[] = {
      "a", "Z", "pass word", "MixedCase", "mixedcase", std::string(31, 'x'), std::string(32, 'y'),
      "abcdefghijklmnopqrstuvwxyz01234", "abcdefghijklmnopqrstuvwxyz012345",
      // Starts like the key: the marker must still be found.
      std::string(Scramble_Key, 5)};
  for (const std::string& p : cases) EXPECT_EQ(Unscrambled(p), p) << p;
}

TEST(Password_Scramble, BlockHoldsPasswordMarkerAndKeyTail) {
  // Only the folding is undone here, not the trimming at the marker, so the tests below see the
  // whole 32-byte layout.
  auto work = [](const std::string& p) {
    uint8_t block[32];
    uint8_t plain[32];
    CFS_Scramble_Pass(p.c_str(), block);
    CFS_Unfold(plain, block, 32);
    return std::string(reinterpret_cast<char*>(plain), 32);
  };
  // For "q" the layout is 'q' at 0, the case-swapped key letter 1 as marker at 1, then key letters
  // 2 to 31 unchanged. The marker is the key letter of its own position, which is how the end of
  // the password can be told from the key tail.
  std::string one = work("q");
  EXPECT_EQ(one[0], 'q');
  EXPECT_EQ(one[1], Toggle_Case(Scramble_Key[1]));
  EXPECT_EQ(one.substr(2), std::string(Scramble_Key + 2));  // 30 key letters
  std::string thirty_one = work(std::string(31, 'k'));
  EXPECT_EQ(thirty_one.substr(0, 31), std::string(31, 'k'));
  EXPECT_EQ(thirty_one[31], Toggle_Case(Scramble_Key[31]));
  std::string full = work(std::string(32, 'k'));
  EXPECT_EQ(full, std::string(32, 'k'));  // no marker
}

// Opening the loaded header with one password: true when it is accepted.
bool Opens(CFS_Format format, const char* stored, const char* typed) {
  Stored_Dir top{"TOP", "", {}, {}};
  Bytes c = Build_Container(format, CFS_KIND_DRIVE, top, stored);
  FILE* f = Stream_Of(c);
  bool ok = CFS_Unlock(f, typed);
  fclose(f);
  return ok;
}

struct Pass_Case {
  const char* stored;
  const char* typed;
  bool opens;
};

class Password_Check : public Container_Test, public ::testing::WithParamInterface<CFS_Format> {};

TEST_P(Password_Check, ExactCaseSensitiveMatch) {
  // The cases hold bare pointers into these strings, so they must stay alive until the loop ends.
  // The pair differs by one final character, at the length where the marker disappears.
  const std::string k31(31, 'w'), k32(32, 'w');
  const Pass_Case cases[] = {
      {"s", "s", true},
      {"s", "S", false},
      {"Secret", "secret", false},
      {"Secret", "Secret", true},
      {"two words", "two words", true},
      {"two words", "twowords", false},
      {"two words", "two words ", false},
      {k31.c_str(), k31.c_str(), true},
      {k31.c_str(), k32.c_str(), false},
      {k32.c_str(), k32.c_str(), true},
      {k32.c_str(), k31.c_str(), false},
      {"x", "", false},
  };
  for (const Pass_Case& c : cases)
    EXPECT_EQ(Opens(GetParam(), c.stored, c.typed), c.opens)
        << "stored '" << c.stored << "' typed '" << c.typed << "'";
}

INSTANTIATE_TEST_SUITE_P(Formats, Password_Check,
                         ::testing::Values(CFS_FORMAT_LEGACY, CFS_FORMAT_SECURE),
                         [](const auto& p) {
                           return p.param == CFS_FORMAT_LEGACY ? "Legacy" : "Secure";
                         });

TEST_F(Password, LegacyPasswordEndingInTheKeyTailStillOpens) {
  // 32 characters: a case-swapped key letter followed by the rest of the key
  // unscrambles to the shorter text before it; the typed password must open.
  std::string p = "ab";
  // The pieces add up to 2 + 1 + 29 = 32 characters, exactly the layout that the password "ab"
  // alone would give.
  p += Toggle_Case(Scramble_Key[2]);
  p += std::string(Scramble_Key + 3);
  ASSERT_EQ(p.size(), 32u);
  EXPECT_EQ(Unscrambled(p), "ab");
  // The unscrambled text is "ab", not what was typed, so accepting a password cannot rest on
  // comparing those two texts alone.
  EXPECT_TRUE(Opens(CFS_FORMAT_LEGACY, p.c_str(), p.c_str()));
}

// A legacy container whose block unfolds to the 32 bytes of text, as
// another program may have written it.
bool Opens_Block(const std::string& text, const char* typed) {
  Stored_Dir top{"TOP", "", {}, {}};
  Bytes c = Build_Container(CFS_FORMAT_LEGACY, CFS_KIND_DRIVE, top, "unused");
  EXPECT_EQ(text.size(), 32u);
  // Replaces the first 32 bytes of the built container with the folded text. The fold reads 32
  // bytes from it, so each case must supply exactly that many.
  CFS_Fold(c.data(), reinterpret_cast<const uint8_t*>(text.data()), 32);
  FILE* f = Stream_Of(c);
  bool ok = CFS_Unlock(f, typed);
  fclose(f);
  return ok;
}

TEST_F(Password, LegacyTextEndsAtItsNul) {
  using std::string;
  // Built by count, because a string made from the literal "\0" would be empty and the cases would
  // come out a byte short. The first one adds up as 3 + 1 + 28 = 32.
  const string nul(1, '\0');
  const string tail(Scramble_Key + 4);  // 28 key letters
  const string m31(31, 'm'), m32(32, 'm');
  struct Case {
    string text;
    const char* typed;
    bool opens;
  };
  const Case cases[] = {
      {"abc" + nul + tail, "abc", true},  // key letters after the NUL, no marker
      {"abc" + nul + tail, "abcd", false},
      {"abc" + nul + tail, "ab", false},
      {"abc" + nul + "xy" + nul + string(25, 'z'), "abc", true},  // a second NUL further on
      {"Ab c" + nul + string(27, '\xFF'), "Ab c", true},
      {"Ab c" + nul + string(27, '\xFF'), "ab c", false},
      {string(32, '\0'), "a", false},  // an empty text fits no password
      {m31 + nul, m31.c_str(), true},
      {m32, m32.c_str(), true},
      {m32, m31.c_str(), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Opens_Block(c.text, c.typed), c.opens)
        << "text '" << c.text.c_str() << "' typed '" << c.typed << "'";
}

TEST_F(Password, WritingRefusesEmptyAndOverlongPasswords) {
  FILE* f = tmpfile();
  EXPECT_FALSE(CFS_Begin_Container(f, ""));
  // 33 characters is one more than the block can hold.
  EXPECT_FALSE(CFS_Begin_Container(f, std::string(33, 'a').c_str()));
  fclose(f);
}

// The scripted user: passwords in turn, null = gives up.
struct Script : Password_Source, Message_Sink {
  std::vector<const char*> typed;
  size_t next = 0;
  int wrongs = 0, dones = 0, asks = 0;
  std::string console;
  std::string prompt;

  bool Get_Password(char* buffer, const char* asked) override {
    ++asks;
    prompt = asked;
    // The buffer must arrive zeroed at every prompt, so the check also proves that a refused entry
    // was wiped before the user is asked again.
    for (int i = 0; i < kPassSize; ++i) EXPECT_EQ(buffer[i], 0) << "buffer not cleared";
    // Running past the end of the list counts as giving up, like a null entry, so a script that is
    // too short ends the opening instead of prompting forever.
    if (next >= typed.size() || !typed[next]) return false;
    // Nothing limits this copy, so a scripted password must fit the caller's buffer with its
    // terminator.
    std::strcpy(buffer, typed[next++]);
    return true;
  }
  void Password_Wrong() override { ++wrongs; }
  void Password_Done() override { ++dones; }
  void Put(const char* text) override { console += text; }
};

class Open_Container : public Container_File_Test {
 protected:
  // One object serves as password source and as message sink, so prompts, notices and console text
  // of an opening are all recorded together.
  CFS_Container* Open() { return CFS_Open_Container(script, script); }
  Script script;
};

class Open_Formats : public Open_Container, public ::testing::WithParamInterface<CFS_Format> {};

TEST_P(Open_Formats, WrongTwiceThenRight) {
  Save(Build_Container(GetParam(), CFS_KIND_FILE, Reference_Tree(), "Right One"));
  CFS_Forget_Container();
  // The first entry is wrong by case, the second by a doubled blank.
  script.typed = {"right one", "Right  One", "Right One"};
  CFS_Container* c = Open();
  ASSERT_NE(c, nullptr);
  FILE* f = CFS_Container_Stream(c);
  // The opening leaves the stream just past the 32 leading bytes and the byte at offset 32, and
  // the check below starts from there.
  EXPECT_EQ(ftello(f), 33);
  EXPECT_EQ(script.prompt, "Enter Password to Read CLF");
  EXPECT_EQ(script.asks, 3);
  EXPECT_EQ(script.wrongs, 2);
  EXPECT_EQ(script.dones, 1);
  EXPECT_EQ(CFS_Pass_Buffer[0], 0) << "typed password left in memory";
  CFS_Check_Result r;
  EXPECT_TRUE(CFS_Check_Container(f, &r)) << CFS_Check_Text(r.status);
  Read_Back back = Read_Container(f);
  EXPECT_TRUE(back.ok);
  EXPECT_EQ(back.files["A.TXT"], (Bytes{'h', 'e', 'l', 'l', 'o'}));
  CFS_Close_Container(c);
}

TEST_P(Open_Formats, EscAfterAWrongEntryClosesEverything) {
  Save(Build_Container(GetParam(), CFS_KIND_FILE, Reference_Tree(), "pw"));
  script.typed = {"nope", nullptr};
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(script.wrongs, 1);
  // The notice is taken down once even though no password was accepted; giving up also leaves no
  // active cipher and prints no error.
  EXPECT_EQ(script.dones, 1);
  EXPECT_EQ(CFS_Active_Cipher(), nullptr);
  EXPECT_EQ(script.console, "");
}

INSTANTIATE_TEST_SUITE_P(Formats, Open_Formats,
                         ::testing::Values(CFS_FORMAT_LEGACY, CFS_FORMAT_SECURE),
                         [](const auto& p) {
                           return p.param == CFS_FORMAT_LEGACY ? "Legacy" : "Secure";
                         });

TEST_F(Open_Container, RefusesFilesThatAreNoKnownContainer) {
  Bytes secure = Build_Container(CFS_FORMAT_SECURE, CFS_KIND_FILE, Reference_Tree(), "pw");
  struct Case {
    const char* what;
    Bytes bytes;
    const char* message;
  };
  Bytes profile = secure, format = secure;
  // The byte at offset 32 decides how a file is taken: 0xA7 there is reported as key profile 7,
  // 0x31 as no known format.
  profile[32] = 0xA7;
  format[32] = 0x31;
  const Case cases[] = {
      {"unknown profile", profile, "Unknown key profile 7"},
      {"unknown format", format, "Not a Cofferlok file of a known format."},
      {"short", Bytes(secure.begin(), secure.begin() + 33), "Not a Cofferlok file: too short."},
  };
  for (const Case& c : cases) {
    // A fresh script clears the console text and counters; otherwise a message from an earlier
    // case could satisfy the searches below.
    script = Script();
    Save(c.bytes);
    EXPECT_EQ(Open(), nullptr) << c.what;
    // The file must be refused before the user is prompted at all.
    EXPECT_EQ(script.asks, 0) << c.what;
    EXPECT_NE(script.console.find(std::string("Error Opening: C:\\TEST.CLF\n")), std::string::npos)
        << c.what;
    EXPECT_NE(script.console.find(c.message), std::string::npos) << c.what << script.console;
  }
  remove(host_path().c_str());
  script = Script();
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(script.console, std::string("Error Opening: C:\\TEST.CLF\nThe file was not found.\n"));
}

}  // namespace
