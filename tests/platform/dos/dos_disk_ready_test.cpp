#include "platform/dos/dos_disk_ready.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/dos/dos_drives.h"
#include "temp_drive.h"

namespace {

TEST(DosVerifyDisk, AFloppyIsReadyWhileItsFolderIsThere) {
  TempDir a, c;
  std::string floppy = a / "disk";
  a.Dir("disk");
  std::string msg;
  ASSERT_EQ(Dos_InitFrom(("A=" + floppy + ";C=" + c.path()).c_str(), "", c.path(), &msg), 0);
  EXPECT_EQ(Dos_VerifyDisk(0), 0);
  EXPECT_EQ(Dos_VerifyDisk(1), kBiosDiskNotReady);  // no B:
  EXPECT_EQ(Dos_VerifyDisk(2), kBiosDiskNotReady);  // no floppy number
  ASSERT_EQ(rmdir(floppy.c_str()), 0);
  EXPECT_EQ(Dos_VerifyDisk(0), kBiosDiskNotReady);
  // Another folder under the same name is another disk.
  a.Dir("disk");
  EXPECT_EQ(Dos_VerifyDisk(0), kBiosDiskNotReady);
}

}  // namespace
