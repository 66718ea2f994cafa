/*
 * Runs Inst_Unpack between two temporary directories mapped as drives A: and C:, and checks its
 * result, its reason and what is left on the target. SetUp maps the drives and clears
 * Disk2_Pending, which is shared by the whole program and would otherwise carry over from one test
 * to the next. Each drive test puts its archives on A: first, then unpacks and looks at C:. The
 * message tests need no drives and only pin the text for each result and reason.
 */
#include "install/unpack.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lzh_fixture.h"
#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_drives.h"
#include "temp_drive.h"

namespace {

// A: is the distribution disk, C: the disk it installs onto.
class UnpackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Disk2_Pending = false;
    // Only its presence matters here: without the file unpacking gives -1 and kNotFound, as a row
    // of ResultsAndReasons shows.
    a.File("LHARC.EXE", "MZ placeholder");
    std::string msg;
    std::string drives = "A=" + a.path() + ";C=" + c.path();
    ASSERT_EQ(Dos_InitFrom(drives.c_str(), "", a.path(), &msg), 0) << msg;
  }

  bool Installed(const char* dos_path) {
    uint8_t attrib;
    return Dos_GetAttr(dos_path, &attrib) == 0;
  }

  TempDir a, c;
};

TEST_F(UnpackTest, OneDiskDistribution) {
  a.File("KORVA.LZH", KorvaLzh(1));
  // Starts at a value the test does not expect, so kNone below proves that Inst_Unpack wrote it.
  Inst_LoadError why = Inst_LoadError::kOther;
  EXPECT_EQ(Inst_Unpack("A:", "C:\\KORVA", &why), 0);
  EXPECT_EQ(why, Inst_LoadError::kNone);
  EXPECT_FALSE(Disk2_Pending);
  // Target drive and directory are the current ones now.
  EXPECT_EQ(Dos_GetDisk(), 2);
  std::string cwd;
  ASSERT_EQ(Dos_GetCwd(-1, &cwd), 0);
  EXPECT_EQ(cwd, "C:\\KORVA");
  EXPECT_TRUE(Installed("C:\\KORVA\\KORVA.EXE"));
  EXPECT_TRUE(Installed("C:\\KORVA\\SUB\\DATA.DAT"));
  EXPECT_EQ(c.Read("korva/sub/data.dat"), KorvaFiles()[2].text);
}

TEST_F(UnpackTest, TwoDiskDistributionAsksForTheSecondArchive) {
  a.File("KORVA1.LZH", KorvaLzh(2, 1));
  EXPECT_EQ(Inst_Unpack("A:", "C:\\KORVA"), 0);
  // Result 0 covers the first archive only; this flag is what says that a second one is still to
  // come.
  EXPECT_TRUE(Disk2_Pending);
  EXPECT_TRUE(Installed("C:\\KORVA\\PART1.TXT"));
  EXPECT_FALSE(Installed("C:\\KORVA\\PART2.TXT"));
  // The disks are swapped; the target exists by now.
  std::remove((a / "KORVA1.LZH").c_str());
  a.File("KORVA2.LZH", KorvaLzh(2, 2));
  EXPECT_EQ(Inst_Unpack("A:", "C:\\KORVA"), 0);
  EXPECT_FALSE(Disk2_Pending);
  EXPECT_TRUE(Installed("C:\\KORVA\\PART1.TXT"));
  EXPECT_TRUE(Installed("C:\\KORVA\\SUB\\MORE.DAT"));
}

TEST_F(UnpackTest, ResultsAndReasons) {
  // In a level 0 header bytes 11 to 14 hold the unpacked size, low byte first, so the patch below
  // declares 0x7FFFFFF0, or 2147483632 bytes.
  std::string huge = KorvaLzh(0);
  // More than any drive answers as free (DOS counts at most 65535 clusters).
  huge.replace(11, 4, "\xf0\xff\xff\x7f");
  // The checksum covers the size field, so it is redone to keep the header itself valid.
  FixChecksum(&huge, 0);
  std::string damaged = KorvaLzh(0);
  // The length byte leaves out itself and the checksum byte, hence the 2: a length of 32 puts the
  // data at 34. Without the cast a length above 127 could turn negative where char is signed.
  size_t data = static_cast<uint8_t>(damaged[0]) + 2;
  // The header stays intact, so the damage comes to light only while the data is unpacked, when
  // the target already exists.
  damaged[data + 8] = static_cast<char>(damaged[data + 8] ^ 0x5a);
  // The second member goes below the first, which is a file.
  std::string below_a_file = LzhOf(0, {{"ABC", "MZ\r\n"}, {"SUB/X.TXT", "x\r\n"}});
  // Both names have three letters, so no length in the header changes. On an empty archive find
  // would give npos and replace would throw; the ASSERT_FALSE below reports that case instead.
  if (!below_a_file.empty()) below_a_file.replace(below_a_file.find("SUB\\X.TXT"), 3, "ABC");
  for (size_t at : Level01Headers(below_a_file)) FixChecksum(&below_a_file, at);
  c.File("ISFILE", "a file where the directory should be");
  c.Dir("THERE");

  struct Case {
    const char* what;
    std::string archive;  // KORVA.LZH; empty: none
    const char* target;
    bool lharc;  // LHARC.EXE on the disk
    int result;
    Inst_LoadError why;
    std::vector<std::string> c_after;  // what drive C holds afterwards
  };
  // THERE is in both lists because a failed installation may remove only a directory it made
  // itself.
  const std::vector<std::string> none = {"ISFILE", "THERE"};
  const std::vector<std::string> korva = {"ISFILE", "THERE", "korva"};
  const Case cases[] = {
      {"parent of the target missing", KorvaLzh(0), "C:\\NOPE\\KORVA", true, -4,
       Inst_LoadError::kNone, none},
      {"target is a file", KorvaLzh(0), "C:\\ISFILE", true, -3, Inst_LoadError::kNone, none},
      {"a blank in the target", KorvaLzh(0), "C:\\NEW DIR", true, -5, Inst_LoadError::kNone, none},
      {"a target name too long", KorvaLzh(0), "C:\\TOOLONGNAME12", true, -5, Inst_LoadError::kNone,
       none},
      {"a wildcard in the target", KorvaLzh(0), "C:\\KOR*", true, -5, Inst_LoadError::kNone, none},
      {"a device as the target", KorvaLzh(0), "C:\\NUL", true, -5, Inst_LoadError::kNone, none},
      {"not enough room", huge, "C:\\KORVA", true, -2, Inst_LoadError::kNone, none},
      {"no archive", "", "C:\\KORVA", true, -1, Inst_LoadError::kNotFound, none},
      {"no LHARC.EXE", KorvaLzh(0), "C:\\KORVA", false, -1, Inst_LoadError::kNotFound, none},
      {"member above the target", RenamedFirstMember("../KO.EXE"), "C:\\KORVA", true, -1,
       Inst_LoadError::kNotExecutable, none},
      {"an existing target stays", "", "C:\\THERE", true, -1, Inst_LoadError::kNotFound, none},
      {"damaged data", damaged, "C:\\KORVA", true, 1, Inst_LoadError::kNone, korva},
      {"an error after a file was unpacked", below_a_file, "C:\\KORVA", true, 2,
       Inst_LoadError::kNone, korva},
  };
  ASSERT_FALSE(below_a_file.empty());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::remove((a / "KORVA.LZH").c_str());
    std::remove((a / "KORVA1.LZH").c_str());
    std::remove((a / "LHARC.EXE").c_str());
    // A run that unpacked something leaves C:\KORVA as the current directory, so step out of it
    // before it is deleted.
    ASSERT_EQ(Dos_ChDir("C:\\"), 0);
    std::filesystem::remove_all(c / "korva");
    if (!k.archive.empty()) a.File("KORVA.LZH", k.archive);
    if (k.lharc) a.File("LHARC.EXE", "MZ placeholder");
    Disk2_Pending = false;
    // Rows that expect another reason pass only if Inst_Unpack sets it.
    Inst_LoadError why = Inst_LoadError::kNone;
    EXPECT_EQ(Inst_Unpack("A:", k.target, &why), k.result);
    EXPECT_EQ(why, k.why);
    // A target made for an installation that failed is gone again.
    EXPECT_EQ(c.Names(), k.c_after);
    // The member named ../KO.EXE would land here, beside the target, if its path were followed.
    EXPECT_FALSE(c.Exists("ko.exe"));
    if (k.result == 2) {
      // ABC was whole before the second member failed, so it stays and keeps the directory with
      // it.
      EXPECT_EQ(c.Names("korva"), std::vector<std::string>{"abc"});
    }
  }
}

TEST(UnpackMessages, AnInvalidTargetIsNamedSo) {
  EXPECT_STREQ(Inst_Unpack_Message(-5, Inst_LoadError::kNone),
               "The target path is not a valid DOS path; please correct it");
}

TEST(UnpackMessages, EachResultHasItsText) {
  struct Case {
    int result;
    Inst_LoadError why;
    const char* text;
  };
  // Result -1 is split by its reason into four texts. The 7 stands for a result with no text of
  // its own, which shares the one for 2.
  const Case cases[] = {
      {-4, Inst_LoadError::kNone, "Make sure that this path exists and repeat installation"},
      {-3, Inst_LoadError::kNone, "Check for an existing file with the same name and reinstall"},
      {-2, Inst_LoadError::kNone,
       "Insufficient space on target drive\xC4\xC4Please make more room"},
      {-1, Inst_LoadError::kNotFound,
       "Check that the source files are on the source drive and repeat"},
      {-1, Inst_LoadError::kNotExecutable,
       "The distribution file appears to be corrupted, please check"},
      {-1, Inst_LoadError::kNoMemory, "Please make more memory available and repeat installation"},
      {-1, Inst_LoadError::kOther, "Unknown problem loading source files, please check your setup"},
      {1, Inst_LoadError::kNone, "Files may be defective. Install again if problems arise"},
      {2, Inst_LoadError::kNone, "Error in copying files.  Please check target drive and repeat"},
      {7, Inst_LoadError::kNone, "Error in copying files.  Please check target drive and repeat"},
  };
  for (const Case& k : cases) EXPECT_STREQ(Inst_Unpack_Message(k.result, k.why), k.text);
}

}  // namespace
