/*
 * Runs the unpacking step against temporary folders that stand for the source and target drives. A
 * test puts an archive and LHARC.EXE on A:, calls Inst_Unpack, and then looks at its result, the
 * load reason, the files on C: and Disk2_Pending, which tells whether another disk is wanted.
 * Negative results mean that nothing was unpacked, 0 is success, and positive ones come from a run
 * of the extractor. The last test maps results and reasons to message texts without touching a
 * drive.
 */
#include "install/unpack.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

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
    // getenv may return null, which a std::string cannot be built from. The value is copied
    // because later setenv calls can invalidate the pointer.
    saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    // This flag outlives a test, so one left true by a two-disk case would reach the next.
    Disk2_Pending = false;
    a.File("LHARC.EXE", "MZ placeholder");
    std::string msg;
    std::string drives = "A=" + a.path() + ";C=" + c.path();
    ASSERT_EQ(Dos_InitFrom(drives.c_str(), "", a.path(), &msg), 0) << msg;
  }
  void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

  bool Installed(const char* dos_path) {
    uint8_t attrib;
    return Dos_GetAttr(dos_path, &attrib) == 0;
  }

  TempDir a, c, empty;
  std::string saved_path_;
};

TEST_F(UnpackTest, OneDiskDistribution) {
  a.File("KORVA.LZH", KorvaLzh(1));
  // Starts at a value other than the expected one, so kNone afterwards shows that the call wrote
  // it.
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
  EXPECT_TRUE(Disk2_Pending);
  EXPECT_TRUE(Installed("C:\\KORVA\\PART1.TXT"));
  EXPECT_FALSE(Installed("C:\\KORVA\\PART2.TXT"));
  // The disks are swapped; the target exists by now.
  std::remove((a / "KORVA1.LZH").c_str());
  // The name of the archive found tells the disks apart: KORVA1.LZH left the flag set, KORVA2.LZH
  // clears it. Files from the first disk must survive the second call.
  a.File("KORVA2.LZH", KorvaLzh(2, 2));
  EXPECT_EQ(Inst_Unpack("A:", "C:\\KORVA"), 0);
  EXPECT_FALSE(Disk2_Pending);
  EXPECT_TRUE(Installed("C:\\KORVA\\PART1.TXT"));
  EXPECT_TRUE(Installed("C:\\KORVA\\SUB\\MORE.DAT"));
}

TEST_F(UnpackTest, ResultsAndReasons) {
  std::string huge = KorvaLzh(0);
  // More than any drive answers as free (DOS counts at most 65535 clusters).
  huge.replace(11, 4, "\xf0\xff\xff\x7f");
  // The unpacked size at offset 11 now reads 0x7ffffff0, nearly 2 GB, in little-endian order. The
  // header checksum covers those bytes and has to be made to match, so that the row tests room and
  // not a broken header.
  FixChecksum(&huge, 0);
  std::string damaged = KorvaLzh(0);
  // The first header byte counts the header without its first two bytes, so a count of 32 puts the
  // data at offset 34. The cast keeps counts above 127 from turning negative where char is signed.
  size_t data = static_cast<uint8_t>(damaged[0]) + 2;
  // Flips bits in the packed data and leaves the header intact, so the fault shows up during
  // extraction.
  damaged[data + 8] = static_cast<char>(damaged[data + 8] ^ 0x5a);
  c.File("ISFILE", "a file where the directory should be");

  struct Case {
    const char* what;
    std::string archive;  // KORVA.LZH; empty: none
    const char* target;
    bool lharc;      // LHARC.EXE on the disk
    bool extractor;  // lhasa on the host
    int result;
    Inst_LoadError why;
  };
  // The rows share both drives. The damaged archive comes last because it does reach the
  // extractor, and files left by it could upset the checks for absent files in a later row.
  const Case cases[] = {
      {"parent of the target missing", KorvaLzh(0), "C:\\NOPE\\KORVA", true, true, -4,
       Inst_LoadError::kNone},
      {"target is a file", KorvaLzh(0), "C:\\ISFILE", true, true, -3, Inst_LoadError::kNone},
      {"not enough room", huge, "C:\\KORVA", true, true, -2, Inst_LoadError::kNone},
      {"no archive", "", "C:\\KORVA", true, true, -1, Inst_LoadError::kNotFound},
      {"no LHARC.EXE", KorvaLzh(0), "C:\\KORVA", false, true, -1, Inst_LoadError::kNotFound},
      {"member above the target", RenamedFirstMember("../KO.EXE"), "C:\\KORVA", true, true, -1,
       Inst_LoadError::kNotExecutable},
      {"no extractor on the host", KorvaLzh(0), "C:\\KORVA", true, false, -1,
       Inst_LoadError::kOther},
      {"damaged data", damaged, "C:\\KORVA", true, true, 1, Inst_LoadError::kNone},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::remove((a / "KORVA.LZH").c_str());
    std::remove((a / "KORVA1.LZH").c_str());
    std::remove((a / "LHARC.EXE").c_str());
    if (!k.archive.empty()) a.File("KORVA.LZH", k.archive);
    if (k.lharc) a.File("LHARC.EXE", "MZ placeholder");
    // With PATH holding just an empty folder, lhasa cannot be found.
    setenv("PATH", k.extractor ? saved_path_.c_str() : empty.path().c_str(), 1);
    Disk2_Pending = false;
    Inst_LoadError why = Inst_LoadError::kNone;
    EXPECT_EQ(Inst_Unpack("A:", k.target, &why), k.result);
    EXPECT_EQ(why, k.why);
    // Nothing is unpacked unless the extractor ran.
    if (k.result < 0) {
      EXPECT_FALSE(c.Exists("korva/korva.exe"));
      EXPECT_FALSE(c.Exists("ko.exe"));
    }
  }
}

TEST_F(UnpackTest, ExtractorErrorIsResultTwo) {
  // A script takes the place of lhasa; its exit status 3 must come back as 2, not as 3.
  empty.File("lhasa", "#!/bin/sh\nexit 3\n");
  chmod((empty / "lhasa").c_str(), 0755);
  // The script's folder goes first, so it is found ahead of an lhasa in /bin.
  setenv("PATH", (empty.path() + ":/bin").c_str(), 1);
  a.File("KORVA.LZH", KorvaLzh(0));
  EXPECT_EQ(Inst_Unpack("A:", "C:\\KORVA"), 2);
}

TEST(UnpackMessages, EachResultHasItsText) {
  struct Case {
    int result;
    Inst_LoadError why;
    const char* text;
  };
  // The reason picks the text for result -1. Result 7 shares the text of 2, so unlisted positive
  // codes read as copying errors.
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
