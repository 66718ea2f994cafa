// Drive readiness by letter: floppies by their folder, others by free space.
#include "installer/drive_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/dos/dos_drives.h"
#include "tests/support/headless_machine.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(InstCheckDrive, ByLetter) {
  HeadlessMachine machine;
  Temp_Folder a_folder("installer-a"), c_folder("installer-c");
  std::string a = a_folder.path(), c = c_folder.path(), b = a + "/floppy";
  std::filesystem::create_directory(b);
  std::string message;
  std::string drives = "A=" + a + "/floppy2;B=" + b + ";C=" + c;
  std::filesystem::create_directory(a + "/floppy2");
  ASSERT_EQ(Dos_InitFrom(drives.c_str(), c, c, &message), 0) << message;
  // The disk taken out of B: after start.
  std::filesystem::remove(b);

  struct Case {
    char letter;
    int ready;
    const char* message;
  } cases[] = {
      {'a', 1, "before"},
      {'A', 1, "before"},
      {'B', 0, "Please check your floppy drive and reenter the letter"},
      {'c', 1, "before"},
      {'Q', 0, "Enter a valid drive letter"},
      {'5', 0, "before"},
      {':', 0, "before"},
  };
  Form_MsgLine* msg = Form_MsgCreate(23, 8, 64, 0x1E);
  for (const Case& k : cases) {
    Form_MsgShow(msg, "before");
    EXPECT_EQ(Inst_Check_Drive(k.letter, msg), k.ready) << k.letter;
    EXPECT_EQ(Form_MsgText(msg), k.message) << k.letter;
  }
  Form_MsgFree(msg);
}

}  // namespace
