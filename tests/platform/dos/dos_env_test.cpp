#include "platform/dos/dos_env.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dos/dos_drives.h"
#include "temp_drive.h"

namespace {

TEST(DosEnv, PathIsMappedThroughTheDriveTable) {
  TempDir d;
  d.Dir("bin");
  d.Dir("Long Tools");
  std::string msg;
  ASSERT_EQ(Dos_InitFrom(("D=" + d.path()).c_str(), "", d.path(), &msg), 0);
  std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  std::string host = d / "bin" + ":/nowhere/on/a/drive:" + d / "Long Tools";
  setenv("PATH", host.c_str(), 1);
  unsetenv("DOS_PATH");
  std::string value;
  ASSERT_TRUE(Dos_GetEnv("path", &value));
  EXPECT_EQ(value, "D:\\BIN;D:\\LONGTO~1");
  setenv("DOS_PATH", "C:\\DOS;C:\\UTIL", 1);
  EXPECT_EQ(Dos_PathVariable(), "C:\\DOS;C:\\UTIL");
  unsetenv("DOS_PATH");
  setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(Dos_GetEnv("SURELY_NOT_SET_ANYWHERE", &value));
}

}  // namespace
