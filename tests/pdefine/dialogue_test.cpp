/*
 * Drives the whole printer definition dialogue from key scripts and checks the screen output, the
 * exit status and the bytes of the file it writes. Each test builds one string of keys in the
 * order the prompts come, and Run feeds it to Pd_Run through a ScriptConsole, leaving the output
 * and the number of unread keys in the fixture. Files are opened through a replaceable opener that
 * points into a temporary folder, so a test can plant a file beforehand, read the result back or
 * make opening fail. A script must match the prompts key for key: one missing or extra key shifts
 * all later answers, which is why many tests also check that nothing is left unread.
 */
#include "pdefine/dialogue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "print/printer_def.h"
#include "tests/pdefine/script_console.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kEnter = "\r";
// Yes/no questions take a single key, so one '\r' stands for one prompt whether it asks for text
// or for a yes or no.
std::string Enters(int n) {
  return std::string(n, '\r');
}

// Key scripts for a part answered with Enter throughout (and "continue").
const std::string kPart1Enter = Enters(6);
const std::string kPart2Enter = Enters(4);  // reset, bold on, underline on, continue
// Seven prompts: start code, end code, strategy, offset, font reset, spaces for hics, and
// continue.
const std::string kPart3Enter = Enters(7);

class DialogueTest : public ::testing::Test {
 protected:
  // With an empty dir_ the names would resolve against the current directory, so the test stops
  // here before it touches a file.
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }

  // Each call starts with a fresh console and replaces out_ and unread_, so a loop over cases sees
  // only the latest run. open_ is passed as it stands at that moment, so a test that swaps it must
  // do so before calling.
  int Run(const std::string& keys) {
    ScriptConsole sc(keys);
    int status = Pd_Run(sc.console, open_);
    out_ = sc.out.text;
    unread_ = sc.keys.Unread();
    return status;
  }

  // A file that cannot be opened gives an empty vector, so a missing file shows up as a size or
  // content mismatch in the caller.
  std::vector<uint8_t> FileBytes(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void PutFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // the dialogue opens it.
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  PRN_Def ReadDef(const std::string& name) {
    std::vector<uint8_t> bytes = FileBytes(name);
    EXPECT_EQ(PRN_DEF_IMAGE_SIZE, bytes.size());
    // The size check above does not stop the test, so a short file is padded with zeros here to
    // keep the unpacking inside the buffer.
    bytes.resize(PRN_DEF_IMAGE_SIZE);
    PRN_Def def;
    PRN_Def_Unpack(bytes.data(), &def);
    return def;
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after the last hit, so overlapping matches would count too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  // Must stay ahead of dir_, which is initialised from it; members are built in order of
  // declaration.
  Temp_Folder folder_{"pdefine-test"};
  fs::path dir_ = folder_.path();
  // Looks dir_ up on each call. Names arrive with their extension already added, as in "new.pd"
  // for the typed "new".
  Pd_Opener open_ = [this](const std::string& name, const char* mode) {
    return std::fopen((dir_ / name).c_str(), mode);
  };
  std::string out_;
  size_t unread_ = 0;
};

// The continue question answered with Enter: it is printed on row 23, and that row is cleared
// afterwards.
std::string Continue() {
  return At(23, 0) + "Do you wish to continue? (Y/n)  Yes\n" + ClearRow(23);
}

TEST_F(DialogueTest, NewDefinitionAnsweredWithEnterEverywhere) {
  // After the name and its confirmation come the three parts, then five Enters for part 4 (font
  // name, control string, characters per inch, no further font, continue) and a last one that
  // accepts the update.
  std::string keys =
      "new" + kEnter + kEnter + kPart1Enter + kPart2Enter + kPart3Enter + Enters(5) + kEnter;
  EXPECT_EQ(0, Run(keys));
  EXPECT_EQ(0u, unread_);

  // The complete transcript, byte for byte. Accepted defaults are echoed as if typed, such as lpt1
  // and 08, while the printer name has no default, which leaves "for ?" in the update question.
  std::string expected = kCls + At(0, 0) + "kp: Printer Definition Utility" + At(1, 0) +
                         "------------------------------" + ClearRow(3) + ClearRow(4) + At(3, 0) +
                         "Enter the name of the printer file. new" + ClearRow(3) +
                         "Creating a new printer definition. So far, so good? (Y/n)  Yes\n"
                         // Part 1
                         + kCls +
                         "Printer Definition Utility\n"
                         "------- ---------- -------\n\n"
                         "This  utility  is  used  to define the  printer  characteristics\n"
                         "that kp has to know about  and  to create the printer definition\n"
                         "file.  All  instructions  are given within the kp documentation.\n"
                         "You should have your printer manual handy.\n"
                         "\n\nPart 1: Miscellany\n\n"
                         "\n  Enter the name of the printer. "
                         "\n\n  Enter the logical device to use. lpt1"
                         "\n\n  Does your printer recognize graphics characters? "
                         "\n  -->Those with Ascii values between 179 and 218?  y/N)  No \n"
                         "\n  Enter the number of hics in one inch. "
                         "\n\n  Enter the backspace character. (nearly always 8) 08" +
                         Continue()
                         // Part 2
                         + kCls +
                         "Part 2: Control Strings - "
                         "\n\n  Enter the ASCII code that will reset the printer. "
                         "\n\n  Enter the ASCII string to enable bold print. "
                         "\n\n  Enter the ASCII string to enable underline. " +
                         Continue()
                         // Part 3
                         + kCls +
                         "Part 3: Print Head Positioning - "
                         "\n\n\n  Enter the ASCII code to start of the head movement command. "
                         "\n\n  Enter the ASCII code to end the head movement command. "
                         "\n\n  Enter the digit corresponding to the movement strategy that your\n"
                         "  particular printer uses. Currently supported strategies are:\n\n"
                         "    0 - Print the given leadin string x plus the given offset times.\n"
                         "    1 - Print the leadin followed by the ASCII charater that equals\n"
                         "        x plus the given offset.\n"
                         "    2 - Print the leadin followed by the two digit ASCII number that\n"
                         "        equals x plus the given offset.\n"
                         "    3 - Epson graphics mode (x%256, x/256, followed by x nulls.\n"
                         "\n  Enter the strategy type. 0\b0"
                         "\n  Enter any offset value. 0"
                         "\n  Should the font be reset after any head movement?  y/N)  No \n"
                         "\n Should spaces instead of hics be used for justifying?  y/N)  No \n" +
                         Continue()
                         // Part 4
                         + kCls + "Part 4: Font Definition - ";
  // The rows below the heading are cleared one at a time, then row 3 last, which leaves the cursor
  // there for the font prompts.
  for (int row = 4; row <= 23; ++row) expected += ClearRow(row);
  expected += ClearRow(3) +
              "\n\n  Font 0 definition: 1 font(s) are currently defined."
              "\n\n  Enter the name of the font. Plain"
              "\n\n  Enter the control string to select the font. "
              "\n\n  Enter the number of characters in one inch. 10.00"
              "\n\n\n  Do you want to define another font? y/N)  No \n" +
              Continue() + kCls +
              "Do you wish to update the configuration file for ?  (Y/n)  Yes\n"
              "\n\nWriting 'new.pd'...done.\n";
  EXPECT_EQ(expected, out_);

  // Everything not set below must be zero, including the printer name and the bytes after the
  // packed fields. The first font record starts at 121 and its characters per inch 25 bytes
  // further on.
  std::vector<uint8_t> want(PRN_DEF_IMAGE_SIZE, 0);
  std::memcpy(&want[23], "lpt1", 4);
  want[38] = 8;
  want[119] = 1;  // one font
  std::memcpy(&want[121], "Plain", 5);
  want[121 + 25 + 6] = 0x24;  // 10.0 as a little-endian double
  want[121 + 25 + 7] = 0x40;
  EXPECT_EQ(want, FileBytes("new.pd"));
}

// The question about another font follows fonts 0 to 8 but not font 9, so it appears nine times
// and the last font gets no "y". The two final Enters are for continue and update.
TEST_F(DialogueTest, TenFontsFillTheTable) {
  std::string fonts = Enters(3) + "y";  // Plain as proposed
  for (int f = 1; f < PRN_FONT_MAX; ++f) {
    // Control strings are typed as hex codes separated by commas: for f = 9, "1b,49" is stored as
    // the two codes 0x1b and 0x49. The \x18 discards the proposed 10.00 before 12.5 is typed; it
    // is a literal of its own because a hex escape would swallow the digits after it.
    fonts += "F" + std::to_string(f) + kEnter + "1b,4" + std::to_string(f) + kEnter + "\x18" +
             "12.5" + kEnter;
    if (f < PRN_FONT_MAX - 1) fonts += "y";
  }
  EXPECT_EQ(0, Run("ten\r\r" + kPart1Enter + kPart2Enter + kPart3Enter + fonts + "\r\r"));
  EXPECT_EQ(0u, unread_);
  EXPECT_EQ(9u, Count(out_, "Do you want to define another font?"));
  EXPECT_NE(std::string::npos, out_.find("\n\n  The font table is full. " + At(23, 0)));
  // The count is taken before the font being asked for is added, so the tenth font, index 9, still
  // reports 9.
  EXPECT_NE(std::string::npos, out_.find("Font 9 definition: 9 font(s) are currently defined."));

  PRN_Def def = ReadDef("ten.pd");
  EXPECT_EQ(10, def.Font_Count);
  EXPECT_EQ("Plain", PRN_Text(def.Fonts[0].Name));
  EXPECT_EQ("F9", PRN_Text(def.Fonts[9].Name));
  EXPECT_EQ(2, def.Fonts[9].Select.Count);
  EXPECT_EQ(0x49, def.Fonts[9].Select.Codes[1]);
  EXPECT_EQ(12.5, def.Fonts[9].CPI);
}

// A definition of five fonts A..E, with marks in the bytes nobody reads.
std::vector<uint8_t> FiveFonts() {
  PRN_Def def{};
  PRN_SetText(def.Name, "Five");
  PRN_SetText(def.Device, "lpt2");
  def.Backspace = 8;
  def.Font_Count = 5;
  for (int f = 0; f < 5; ++f) {
    PRN_SetText(def.Fonts[f].Name, std::string(1, static_cast<char>('A' + f)));
    def.Fonts[f].Select.Count = 1;
    // Code and pitch both depend on f, so a font can be recognised after it moves: D, at index 3,
    // has code 0x33 and 13.0 characters per inch.
    def.Fonts[f].Select.Codes[0] = static_cast<uint8_t>(0x30 + f);
    def.Fonts[f].CPI = 10.0 + f;
  }
  std::vector<uint8_t> image(PRN_DEF_IMAGE_SIZE);
  // Set before packing, which has to leave the bytes past PRN_DEF_PACKED_SIZE untouched for the
  // marks to survive.
  std::memcpy(&image[PRN_DEF_PACKED_SIZE], "TRAILINGXYZ", 11);
  PRN_Def_Pack(def, image.data());
  return image;
}

TEST_F(DialogueTest, EmptyingFontTwoOfFiveRemovesIt) {
  PutFile("five.pd", FiveFonts());
  // Emptying the name skips the other two font prompts and goes straight to the question about
  // another font. The dialogue then steps back to the font before the removed one, so B needs
  // three more Enters.
  std::string fonts = Enters(3) + "y" + Enters(3) + "y"  // A and B kept
                      + "\x18\r" + "y"                   // C emptied, then go on
                      + Enters(3) + "n";                 // B offered again
  EXPECT_EQ(0, Run("five\r\r" + kPart1Enter + kPart2Enter + kPart3Enter + fonts + "\r\r"));
  EXPECT_EQ(0u, unread_);
  EXPECT_NE(std::string::npos, out_.find(" Updating existing definition for Five. So far"));
  size_t deleted =
      out_.find(At(7, 2) + "Deleted this font entry. Do you wish to define another font? y/N) ");
  ASSERT_NE(std::string::npos, deleted);
  // Searching from the deletion message skips the first time font 1 was offered, when five fonts
  // were still defined.
  EXPECT_NE(std::string::npos,
            out_.find("Font 1 definition: 4 font(s) are currently defined.", deleted));

  PRN_Def def = ReadDef("five.pd");
  EXPECT_EQ(4, def.Font_Count);
  // D and E each move down one slot, and the empty name stands for the vacated fifth slot, which
  // must be cleared as well.
  const char* names[] = {"A", "B", "D", "E", ""};
  for (int f = 0; f < 5; ++f) EXPECT_EQ(names[f], PRN_Text(def.Fonts[f].Name)) << f;
  EXPECT_EQ(0x33, def.Fonts[2].Select.Codes[0]);
  EXPECT_EQ(13.0, def.Fonts[2].CPI);
  EXPECT_EQ(0, def.Fonts[4].Select.Count);
  EXPECT_EQ(0.0, def.Fonts[4].CPI);
  std::vector<uint8_t> bytes = FileBytes("five.pd");
  // Bytes outside the packed fields are carried over from the old file when it is rewritten.
  EXPECT_EQ("TRAILINGXYZ", std::string(bytes.begin() + PRN_DEF_PACKED_SIZE, bytes.end()));
}

TEST_F(DialogueTest, DecliningTheUpdateAsksThePartsAgainWithTheAnswersKept) {
  // "Laser" answers the first of the six prompts of part 1, so five Enters finish it. The closing
  // "nn" declines the update and then declines to leave.
  std::string first = "loop\r\r" + std::string("Laser\r") + Enters(5) + kPart2Enter + kPart3Enter +
                      Enters(5) + "nn";
  struct Case {
    std::string then;
    // Both second passes answer every part with Enter; one then accepts the update, the other
    // declines it and leaves with "y".
    bool written;
  } cases[] = {{kPart1Enter + kPart2Enter + kPart3Enter + Enters(5) + "\r", true},
               {kPart1Enter + kPart2Enter + kPart3Enter + Enters(5) + "ny", false}};
  for (const Case& c : cases) {
    // Removes what the previous case wrote, so the existence check speaks for this case alone.
    // Removing a file that is not there is no error.
    fs::remove(dir_ / "loop.pd");
    EXPECT_EQ(0, Run(first + c.then));
    EXPECT_EQ(0u, unread_);
    EXPECT_EQ(2u, Count(out_, "Part 1: Miscellany"));
    EXPECT_NE(std::string::npos,
              out_.find("for Laser?  (Y/n)  No \n\n\n  Exit this program now? y/N)  No \n"));
    EXPECT_NE(std::string::npos, out_.find("\n  Enter the name of the printer. Laser\n"));
    EXPECT_EQ(c.written, fs::exists(dir_ / "loop.pd"));
    if (c.written) {
      // The second pass typed no name, so finding it in the file shows that the answer was kept.
      EXPECT_EQ("Laser", PRN_Text(ReadDef("loop.pd").Name));
    }
  }
}

TEST_F(DialogueTest, ShortExistingFileIsTakenAsRead) {
  // Just long enough for name (0), hics (15), device (23) and backspace (38). The file ends before
  // the font count, yet the result must have one font, the proposed Plain.
  std::vector<uint8_t> head(39, 0);
  std::memcpy(&head[0], "Short", 5);
  double hics = 60.0;
  std::memcpy(&head[15], &hics, 8);  // the test host is little-endian like the file
  std::memcpy(&head[23], "prn", 3);
  head[38] = 0x7f;
  PutFile("short.pd", head);

  EXPECT_EQ(0, Run("short\r\r" + kPart1Enter + kPart2Enter + kPart3Enter + Enters(5) + "\r"));
  EXPECT_NE(std::string::npos, out_.find(" Updating existing definition for Short. So far"));
  EXPECT_NE(std::string::npos, out_.find("in one inch. 60\n"));
  EXPECT_NE(std::string::npos, out_.find("(nearly always 8) 7f"));

  PRN_Def def = ReadDef("short.pd");
  EXPECT_EQ("Short", PRN_Text(def.Name));
  EXPECT_EQ(60.0, def.Hics_Per_Inch);
  EXPECT_EQ("prn", PRN_Text(def.Device));
  EXPECT_EQ(0x7f, def.Backspace);
  EXPECT_EQ(1, def.Font_Count);
  std::vector<uint8_t> bytes = FileBytes("short.pd");
  // The rewritten file has full length, and the tail that the short file never had is filled with
  // zeros.
  EXPECT_EQ(std::vector<uint8_t>(11, 0), std::vector<uint8_t>(bytes.begin() + 451, bytes.end()));
}

TEST_F(DialogueTest, UnusableExistingFileStartsANewDefinition) {
  std::vector<uint8_t> image = FiveFonts();
  // One more than the ten fonts the table holds. The rest of the image is well formed, so this
  // count alone makes the file unusable.
  image[PRN_OFS_FONTS - 2] = 11;  // Font_Count
  PutFile("bad.pd", image);
  EXPECT_EQ(0, Run("bad\r\x03"));
  EXPECT_NE(std::string::npos,
            out_.find(ClearRow(3) + "Creating a new printer definition. So far"));
}

TEST_F(DialogueTest, WriteFailureEndsWithStatus255) {
  const std::string keys = "new\r\r" + kPart1Enter + kPart2Enter + kPart3Enter + Enters(5) + "\r";
  // The null target makes the open itself fail. /dev/full opens normally but refuses the data with
  // "no space left", which buffered output may report only at the flush or close.
  const char* targets[] = {nullptr, "/dev/full"};
  for (const char* target : targets) {
    open_ = [target](const std::string&, const char* mode) -> FILE* {
      // Reading fails in both cases, so the dialogue starts a new definition and the same keys
      // fit.
      if (mode[0] == 'r' || !target) return nullptr;
      return std::fopen(target, mode);
    };
    EXPECT_EQ(PD_EXIT_WRITE_FAILED, Run(keys)) << (target ? target : "no file");
    const std::string tail = "\n\nWriting 'new.pd'...Printer definition file write failed!\n";
    EXPECT_EQ(tail, out_.substr(out_.size() - tail.size()));
  }
}

TEST_F(DialogueTest, LeavingEarlyWritesNothing) {
  // Esc and ctrl-c are ordinary ways out with status 0; only a script that runs dry, where the key
  // source returns -1, gives a status of its own.
  struct Case {
    const char* what;
    std::string keys;
    int status;
    std::string tail;
  } cases[] = {
      {"esc at the file name", "ab\x1b", 0, kCls + At(0, 0) + "kp printer definition ends..."},
      {"ctrl-c in a part", "new\r\rLa\x03", 0, "La\n*** ^c exit ***\n"},
      {"ctrl-c at the update question",
       "new\r\r" + kPart1Enter + kPart2Enter + kPart3Enter + Enters(5) + "\x03", 0,
       "(Y/n) \n*** ^c exit ***\n"},
      {"input ends", "new\r\r", PD_EXIT_INPUT_ENDED, "Enter the name of the printer. "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.status, Run(c.keys)) << c.what;
    // Stops the test if the output is shorter than the tail, since the subtraction below would
    // wrap around and substr would throw.
    ASSERT_GE(out_.size(), c.tail.size()) << c.what;
    EXPECT_EQ(c.tail, out_.substr(out_.size() - c.tail.size())) << c.what;
    // The folder is shared by all cases, so it must be empty after each one, with no partial file
    // left either.
    EXPECT_TRUE(fs::is_empty(dir_)) << c.what;
  }
}

TEST_F(DialogueTest, EmptyNameWaitsAndNoStartsOverWithAnotherFile) {
  // Two Enters on the empty name print nothing and keep waiting. Then "a" is turned down with "n",
  // which brings the name prompt back, and "b" is confirmed and carried through to the end.
  EXPECT_EQ(0, Run("\r\ra\rnb\r\r" + kPart1Enter + kPart2Enter + kPart3Enter + Enters(5) + "\r"));
  EXPECT_NE(
      std::string::npos,
      out_.find("Enter the name of the printer file. a" + ClearRow(3) +
                "Creating a new printer definition. So far, so good? (Y/n)  No \n" + ClearRow(3) +
                ClearRow(4) + At(3, 0) + "Enter the name of the printer file. b" + ClearRow(3)));
  EXPECT_FALSE(fs::exists(dir_ / "a.pd"));
  EXPECT_TRUE(fs::exists(dir_ / "b.pd"));
}

}  // namespace
