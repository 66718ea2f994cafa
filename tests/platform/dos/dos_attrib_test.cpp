/*
 * Checks how DOS file attributes are kept on the host: the owner write bit carries read-only, and
 * a user extended attribute carries hidden, system and archive. The parser is fed raw byte
 * strings, while the fixture tests go through drive D, mapped to a temporary directory, and
 * compare Dos_SetAttr and Dos_GetAttr with the host's own mode bits and attribute value.
 * Expectations that depend on extended attributes first probe whether the file system takes them.
 */
#include "platform/dos/dos_attrib.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <string>

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_errors.h"
#include "temp_drive.h"

namespace {

// The brace list makes a string of exactly two characters, so zero bytes are kept: Le16(3) is the
// bytes 03 00. Bits above the low 16 would be lost.
std::string Le16(unsigned v) {
  return {char(v & 0xFF), char(v >> 8)};
}
// Low half first, so Le32(0x26) is 26 00 00 00.
std::string Le32(uint32_t v) {
  return Le16(v & 0xFFFF) + Le16(v >> 16);
}

// Binary values are built with explicit lengths, because a plain literal would end at its first
// NUL and the record after it would be lost.
TEST(DosAttrXattr, ReadsTextAndSambaBinaryForms) {
  struct Case {
    std::string value;
    bool ok;
    uint32_t attrib;
  } cases[] = {
      {"0x22", true, 0x22},
      {std::string("0x20\0", 5), true, 0x20},
      {"0X7", true, 7},
      {"22", false, 0},
      {"0x", false, 0},
      {"0xZZ", false, 0},
      // Samba version 3: text, version, level, flags, attrib, ...
      {std::string("0x26\0", 5) + Le16(3) + Le32(3) + Le32(1) + Le32(0x26) + std::string(28, '\0'),
       true, 0x26},
      // version 4 with an empty text
      {std::string("\0", 1) + Le16(4) + Le32(4) + Le32(1) + Le32(0x02) + std::string(16, '\0'),
       true, 0x02},
      // version 1: attrib right after the level
      {std::string("\0", 1) + Le16(1) + Le32(1) + Le32(0x04) + std::string(8, '\0'), true, 0x04},
      // level disagrees with version, truncated record, unknown version
      {std::string("\0", 1) + Le16(4) + Le32(3) + Le32(1) + Le32(0x02), false, 0},
      {std::string("\0", 1) + Le16(4) + Le32(4) + Le16(1), false, 0},
      {std::string("\0", 1) + Le16(9) + Le32(9) + Le32(1) + Le32(0x02), false, 0},
  };
  for (const Case& c : cases) {
    uint32_t attrib = 0;
    bool ok = Dos_ParseAttrXattr(reinterpret_cast<const unsigned char*>(c.value.data()),
                                 c.value.size(), &attrib);
    // The size identifies a failing case, since the values hold unprintable bytes.
    EXPECT_EQ(ok, c.ok) << c.value.size();
    if (ok) {
      EXPECT_EQ(attrib, c.attrib);
    }
  }
  EXPECT_EQ(Dos_FormatAttrXattr(0x27), "0x27");
}

class DosAttrDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string msg;
    ASSERT_EQ(Dos_InitFrom(("D=" + dir.path()).c_str(), "", dir.path(), &msg), 0) << msg;
  }
  // Tries a real write, because support depends on the file system below the temporary directory.
  // The file "probe" stays behind in the drive's root.
  bool HasXattrs() {
    dir.File("probe");
    return setxattr((dir / "probe").c_str(), "user.test", "1", 1, 0) == 0;
  }
  TempDir dir;
};

TEST_F(DosAttrDrive, ReadOnlyIsTheOwnerWriteBit) {
  dir.File("f.txt", "x");
  ASSERT_EQ(Dos_SetAttr("D:\\F.TXT", kDosAttrReadOnly), 0);
  struct stat st;
  ASSERT_EQ(stat((dir / "f.txt").c_str(), &st), 0);
  EXPECT_FALSE(st.st_mode & S_IWUSR);
  uint8_t attrib = 0;
  ASSERT_EQ(Dos_GetAttr("D:\\F.TXT", &attrib), 0);
  EXPECT_TRUE(attrib & kDosAttrReadOnly);
  ASSERT_EQ(Dos_SetAttr("D:\\F.TXT", 0), 0);
  ASSERT_EQ(stat((dir / "f.txt").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  // directories are never made read-only
  dir.Dir("sub");
  ASSERT_EQ(Dos_SetAttr("D:\\SUB", kDosAttrReadOnly), 0);
  ASSERT_EQ(Dos_GetAttr("D:\\SUB", &attrib), 0);
  // The mask leaves out other bits, such as archive, that the directory might report.
  EXPECT_EQ(attrib & (kDosAttrReadOnly | kDosAttrDirectory), kDosAttrDirectory);
  EXPECT_EQ(Dos_GetAttr("D:\\NONE", &attrib), kDosFileNotFound);
}

TEST_F(DosAttrDrive, HiddenSystemArchiveLiveInTheXattr) {
  if (!HasXattrs()) GTEST_SKIP() << "no user xattrs here";
  dir.File("f.txt");
  ASSERT_EQ(Dos_SetAttr("D:\\F.TXT", kDosAttrHidden | kDosAttrSystem), 0);
  char value[32] = {};
  ssize_t n = getxattr((dir / "f.txt").c_str(), kDosAttrXattr, value, sizeof value - 1);
  // A failed getxattr returns -1; it is turned into an empty string here, so the comparison fails
  // instead of building a string with a huge length. Hidden and system, 0x02 and 0x04, are written
  // unpadded as "0x6".
  EXPECT_EQ(std::string(value, n > 0 ? n : 0), "0x6");
  uint8_t attrib = 0;
  ASSERT_EQ(Dos_GetAttr("D:\\F.TXT", &attrib), 0);
  EXPECT_EQ(attrib, kDosAttrHidden | kDosAttrSystem);
  // a value Samba wrote is read too
  std::string samba =
      std::string("\0", 1) + Le16(4) + Le32(4) + Le32(1) + Le32(0x21) + std::string(16, '\0');
  ASSERT_EQ(setxattr((dir / "f.txt").c_str(), kDosAttrXattr, samba.data(), samba.size(), 0), 0);
  ASSERT_EQ(Dos_GetAttr("D:\\F.TXT", &attrib), 0);
  // The record holds 0x21, which is read-only 0x01 plus archive 0x20. The file is still writable
  // by its owner, so only archive remains.
  EXPECT_EQ(attrib, kDosAttrArchive);  // read-only comes from the mode, not the xattr
}

TEST_F(DosAttrDrive, AttributesOfAFileThatCannotBeReadAreSetToo) {
  dir.File("wo.txt", "x");
  // Mode 0200 lets the owner write but not read. Setting read-only then takes away the last bit,
  // which is why mode 0 is expected below.
  ASSERT_EQ(chmod((dir / "wo.txt").c_str(), 0200), 0);
  bool xattrs = HasXattrs();
  ASSERT_EQ(Dos_SetAttr("D:\\WO.TXT", kDosAttrReadOnly | kDosAttrHidden), 0);
  struct stat st;
  ASSERT_EQ(stat((dir / "wo.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0u);
  uint8_t attrib = 0;
  ASSERT_EQ(Dos_GetAttr("D:\\WO.TXT", &attrib), 0);
  // With a stored value, archive is absent because it was not among the bits set. Without one,
  // hidden has nowhere to live and the file shows the archive bit a plain file has by default.
  EXPECT_EQ(attrib,
            xattrs ? kDosAttrReadOnly | kDosAttrHidden : kDosAttrReadOnly | kDosAttrArchive);
}

TEST_F(DosAttrDrive, DotNamesAreHiddenAndPlainFilesCarryArchive) {
  dir.File(".secret");
  dir.File("plain");
  uint8_t attrib = 0;
  ASSERT_EQ(Dos_GetAttr("D:\\SECRET~1", &attrib), 0);
  EXPECT_TRUE(attrib & kDosAttrHidden);
  ASSERT_EQ(Dos_GetAttr("D:\\PLAIN", &attrib), 0);
  // Nothing was stored for this file, so archive here is the default and not a value read back.
  EXPECT_EQ(attrib, kDosAttrArchive);
}

}  // namespace
