/*
 * Checks how a DOS path string leads to the directory of a program and to the installer's default
 * target. The fixture maps C: and D: onto temporary folders; the tests put program files there,
 * supply the path through DOS_PATH or an AUTOEXEC.BAT, and compare the DOS spelling that comes
 * back. Without a program on the path, the default target depends on which drive letters are
 * ready.
 */
#include "install/find_on_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_env.h"
#include "temp_drive.h"

namespace {

class FindOnPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c.Dir("dos");
    c.Dir("quill");
    d.Dir("tools");
    d.Dir("orro.exe");  // a directory of that name is no program
    std::string msg;
    ASSERT_EQ(Dos_InitFrom(("C=" + c.path() + ";D=" + d.path()).c_str(), "", c.path(), &msg), 0)
        << msg;
  }
  void TearDown() override { unsetenv("DOS_PATH"); }
  static std::string Find(const char* path, const char* program) {
    setenv("DOS_PATH", path, 1);
    std::string dir;
    return Inst_Find_On_Path(program, &dir) ? dir : "<none>";
  }
  TempDir c, d;
};

TEST_F(FindOnPathTest, FirstDirectoryHoldingTheProgram) {
  d.File("tools/orro.exe", "MZ");
  c.File("quill/QUILLAN.EXE", "MZ");
  struct Case {
    const char* path;
    const char* program;
    const char* dir;
  };
  const Case cases[] = {
      {"C:\\DOS;d:\\tools;C:\\QUILL", "ORRO.EXE", "D:\\TOOLS"},
      {"C:\\DOS;D:\\TOOLS\\;C:\\QUILL", "ORRO.EXE", "D:\\TOOLS\\"},
      {"C:\\DOS;D:\\;D:\\TOOLS", "ORRO.EXE", "D:\\TOOLS"},
      {";;C:\\QUILL", "QUILLAN.EXE", "C:\\QUILL"},
      // Cut just after the first of two backslashes.
      {"C:\\QUILL\\\\JUNK;D:\\TOOLS", "QUILLAN.EXE", "C:\\QUILL\\"},
      {"D:\\TOOLS\\\\;C:\\DOS", "ORRO.EXE", "D:\\TOOLS\\"},
      {"C:\\\\QUILL", "QUILLAN.EXE", "<none>"},
      {"C:\\DOS;Q:\\NODRIVE", "ORRO.EXE", "<none>"},
      {"", "ORRO.EXE", "<none>"},
  };
  for (const Case& k : cases) EXPECT_EQ(Find(k.path, k.program), k.dir) << k.path;
}

TEST_F(FindOnPathTest, DefaultTarget) {
  auto ready = [](const char* letters) {
    return std::function<bool(char)>(
        [letters](char l) { return std::strchr(letters, l) != nullptr; });
  };
  // Neither program exists yet, so the ready letters decide: C from "ABC", B from "AB", and A when
  // none is ready.
  setenv("DOS_PATH", "C:\\DOS;C:\\QUILL;D:\\TOOLS", 1);
  EXPECT_EQ(Inst_Default_Target(ready("ABC")), "C:\\KORVA");
  EXPECT_EQ(Inst_Default_Target(ready("AB")), "B:\\KORVA");
  EXPECT_EQ(Inst_Default_Target(ready("")), "A:\\KORVA");
  c.File("quill/quillan.exe", "MZ");
  EXPECT_EQ(Inst_Default_Target(ready("C")), "C:\\QUILL");
  d.File("tools/ORRO.EXE", "MZ");
  EXPECT_EQ(Inst_Default_Target(ready("C")), "D:\\TOOLS");  // ORRO.EXE first
}

TEST_F(FindOnPathTest, PathFromAutoexec) {
  unsetenv("DOS_PATH");
  d.File("tools/ORRO.EXE", "MZ");
  // %path% takes in the line before it, which makes C:\DOS;d:\tools.
  c.File("AUTOEXEC.BAT", "echo off\r\nPATH C:\\DOS\r\nset path=%path%;d:\\tools\r\n");
  std::string msg;
  // SetUp ran before the batch file existed, so the drives are set up again.
  ASSERT_EQ(Dos_InitFrom(("C=" + c.path() + ";D=" + d.path()).c_str(), "", c.path(), &msg), 0);
  std::string dir;
  ASSERT_TRUE(Inst_Find_On_Path("ORRO.EXE", &dir));
  EXPECT_EQ(dir, "D:\\TOOLS");
}

}  // namespace
