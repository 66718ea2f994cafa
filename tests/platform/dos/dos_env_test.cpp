/*
 * Tests the environment that DOS programs see. The path comes from DOS_PATH if set, otherwise from
 * the batch lines, and otherwise from the host PATH mapped through the drive table. Dos_InitFrom
 * reads AUTOEXEC.BAT from the root of C, while Dos_SetBatchEnv takes such text directly. The tests
 * change the variables of their own process and restore PATH afterwards.
 */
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
  // Copied into a string because a later setenv may invalidate the pointer getenv returned.
  std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The middle folder is on no drive and has no DOS name, so it drops out of the result.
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

namespace {

class BatchEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    c.Dir("bin");
    setenv("PATH", (c / "bin").c_str(), 1);
    unsetenv("DOS_PATH");
    setenv("SUITE_HOST_ONLY", "from the host", 1);
  }
  void TearDown() override {
    setenv("PATH", saved_.c_str(), 1);
    unsetenv("DOS_PATH");
    unsetenv("SUITE_HOST_ONLY");
    // The batch environment outlives the fixture, so it is emptied for the tests that follow.
    Dos_SetBatchEnv("");
  }
  std::string Init() {
    std::string msg;
    EXPECT_EQ(Dos_InitFrom(("C=" + c.path()).c_str(), "", c.path(), &msg), 0) << msg;
    return Dos_PathVariable();
  }
  static std::string Get(const char* name) {
    std::string v;
    // Keeps a variable that is not set apart from one that is set to nothing.
    return Dos_GetEnv(name, &v) ? v : "<unset>";
  }
  TempDir c;
  std::string saved_;
};

TEST_F(BatchEnvTest, AutoexecLinesBecomeTheEnvironmentAtStart) {
  EXPECT_EQ(Init(), "C:\\BIN");  // no AUTOEXEC.BAT: the host PATH
  c.File("autoexec.bat",
         "@echo off\r\n"
         "PATH C:\\DOS;C:\\UTIL\r\n"
         "  set temp=c:\\tmp  \r\n"
         "SET Pct=100%%\r\n"
         "set path=%PATH%;c:\\korva\r\n"
         "set quillan=c:\\korva\n"
         "SETUP.EXE /q\r\n"
         "set SUITE_HOST_ONLY=\r\n"
         "set unclosed=%temp\r\n"
         "\x1a"
         "set after=the end of the file\r\n");
  // %PATH% in the third setting expanded to the value the PATH line had just given, not to the
  // host's.
  EXPECT_EQ(Init(), "C:\\DOS;C:\\UTIL;c:\\korva");
  EXPECT_EQ(Get("temp"), "c:\\tmp");
  EXPECT_EQ(Get("PCT"), "100%");
  EXPECT_EQ(Get("QUILLAN"), "c:\\korva");
  EXPECT_EQ(Get("SUITE_HOST_ONLY"), "<unset>");  // removed by the batch file
  EXPECT_EQ(Get("UNCLOSED"), "%temp");
  EXPECT_EQ(Get("AFTER"), "<unset>");
  // DOS_PATH still wins.
  setenv("DOS_PATH", "D:\\ONLY", 1);
  EXPECT_EQ(Dos_PathVariable(), "D:\\ONLY");
}

TEST_F(BatchEnvTest, PathLineForms) {
  struct Case {
    const char* text;
    const char* path;
  };
  const Case cases[] = {
      {"PATH=C:\\DOS\r\n", "C:\\DOS"},
      {"path c:\\dos\r\n", "c:\\dos"},
      {"PATH ;\r\n", ""},
      {"PATH C:\\DOS\r\nPATH\r\n", "C:\\DOS"},  // PATH alone only shows it
      {"PATHFINDER C:\\X\r\n", "C:\\BIN"},
      {"set path=%path%;C:\\KORVA\r\n", "C:\\BIN;C:\\KORVA"},
      {"SET PATH=\r\n", ""},
  };
  Init();
  for (const Case& k : cases) {
    // Each call replaces the earlier batch text, so the PATHFINDER case, which sets nothing, falls
    // back to the host PATH as C:\BIN.
    Dos_SetBatchEnv(k.text);
    EXPECT_EQ(Dos_PathVariable(), k.path) << k.text;
  }
  EXPECT_EQ(Get("SUITE_HOST_ONLY"), "from the host");
}

TEST_F(BatchEnvTest, EnvironmentSpaceIsLimitedAsInDos) {
  Init();
  std::string text = "SET PATH=C:\\DOS\r\n";
  // Each line turns length L into 2L+1: 6, 13, 27 and so on up to 28671 after twelve doublings.
  // The next would need 57343, so the remaining lines change nothing.
  for (int i = 0; i < 40; ++i) text += "set path=%path%;%path%\r\n";
  text += "set small=fits\r\n";
  Dos_SetBatchEnv(text);
  // Doubled while it fitted, then the line was dropped.
  std::string path = Dos_PathVariable();
  EXPECT_LE(path.size(), 32768u);
  EXPECT_GT(path.size(), 16384u);
  EXPECT_EQ(path.substr(0, 7), "C:\\DOS;");
  EXPECT_EQ(Get("SMALL"), "fits");
  // A value too large for the whole space loses only its own line; the one after it still counts.
  Dos_SetBatchEnv("set big=" + std::string(40000, 'x') + "\r\nset other=y\r\n");
  EXPECT_EQ(Get("BIG"), "<unset>");
  EXPECT_EQ(Get("OTHER"), "y");
}

}  // namespace
