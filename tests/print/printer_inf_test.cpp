/*
 * Checks how the 516 bytes of PRINTER.INF are split into a folder and a printer name, and how they
 * are put together again. Image builds a file from two texts and Parse hands it to PRN_Inf_Parse.
 * A refused image must leave both output buffers as they were, and an accepted one must come back
 * byte for byte.
 */
#include "print/printer_inf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each text replaces as many NULs as it has characters, so the size stays 516. A folder of 260
// characters or a name of 256 fills its field and leaves no NUL.
std::string Image(const std::string& dir, const std::string& name) {
  std::string image(PRN_INF_SIZE, '\0');
  image.replace(0, dir.size(), dir);
  image.replace(PRN_INF_DIR_SIZE, name.size(), name);
  return image;
}

bool Parse(const std::string& bytes, char* dir, char* name) {
  return PRN_Inf_Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), dir, name);
}

TEST(PrinterInf, RefusesImagesThatCannotNameADefinition) {
  struct Case {
    std::string bytes;
    const char* why;
  } cases[] = {
      {Image("D:\\PD\\", "EPSON").substr(0, 515), "one byte short"},
      {Image("D:\\PD\\", "EPSON") + '\0', "one byte long"},
      {"", "empty"},
      {Image(std::string(260, 'D'), "EPSON"), "folder without a NUL"},
      {Image("D:\\PD\\", std::string(256, 'E')), "name without a NUL"},
      {Image("D:\\PD", "EPSON"), "folder without its backslash"},
      {Image("", "EPSON"), "no folder"},
      {Image("D:\\PD\\", ""), "no name"},
      {Image("D:\\PD\\", "NINECHARS"), "name longer than eight"},
      {Image("D:\\PD\\", "EP.PD"), "name with an extension"},
      {Image("D:\\PD\\", "..\\X"), "name with a path"},
      {Image("D:\\P\nD\\", "EPSON"), "control character in the folder"},
      {Image("D:\\" + std::string(250, 'A') + "\\", "EPSON"), "path longer than DOS allows"},
  };
  // In the last case the folder has 254 characters and fits its field, but with "EPSON", ".pd" and
  // a NUL the path needs 263 bytes.
  for (const Case& c : cases) {
    char dir[PRN_INF_DIR_SIZE] = "before", name[PRN_INF_NAME_SIZE] = "before";
    EXPECT_FALSE(Parse(c.bytes, dir, name)) << c.why;
    EXPECT_STREQ(dir, "before") << c.why;
    EXPECT_STREQ(name, "before") << c.why;
  }
}

TEST(PrinterInf, TakesWholeFieldsAndGivesThemBackByteForByte) {
  std::string bytes = Image("D:\\PD\\", "EPSON");
  // The whole field is kept, not just the text before the NUL, so these stray bytes must reappear
  // in the new image.
  bytes[100] = 'x';  // what an earlier, longer folder left behind its NUL
  bytes[PRN_INF_DIR_SIZE + 200] = 'y';
  char dir[PRN_INF_DIR_SIZE], name[PRN_INF_NAME_SIZE];
  ASSERT_TRUE(Parse(bytes, dir, name));
  EXPECT_STREQ(dir, "D:\\PD\\");
  EXPECT_STREQ(name, "EPSON");
  uint8_t image[PRN_INF_SIZE];
  PRN_Inf_Image(dir, name, image);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image), sizeof image), bytes);
}

TEST(PrinterInf, LongestPathThatFitsIsTaken) {
  // Folder + eight characters + ".pd" + NUL in 260 bytes.
  std::string fits = "D:\\" + std::string(244, 'A') + "\\";
  // The first folder has 248 characters, and 248 + 8 + 3 + 1 is exactly 260; this one is a single
  // character longer.
  std::string over = "D:\\" + std::string(245, 'A') + "\\";
  char d[PRN_INF_DIR_SIZE], n[PRN_INF_NAME_SIZE];
  EXPECT_TRUE(Parse(Image(fits, "EPSONFX8"), d, n));
  EXPECT_FALSE(Parse(Image(over, "EPSONFX8"), d, n));
}

}  // namespace
