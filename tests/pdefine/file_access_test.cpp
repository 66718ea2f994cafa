#include "pdefine/file_access.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dos/dos_drives.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Names typed in the dialogue reach files through the drive table.
TEST(FileAccess, TypedNamesGoThroughTheDriveTable) {
  Temp_Folder folder("pdefine-files");
  fs::path root = folder.path();
  fs::create_directories(root / "cur");
  fs::create_directories(root / "other");
  std::string message;
  std::string drive_list = "C=" + (root / "cur").string() + ";D=" + (root / "other").string();
  ASSERT_EQ(0, Dos_InitFrom(drive_list.c_str(), (root / "cur").string(), (root / "cur").string(),
                            &message))
      << message;

  struct Case {
    std::string typed;
    fs::path host;
  } cases[] = {
      {"epson.pd", root / "cur" / "epson.pd"},
      {"D:laser.pd", root / "other" / "laser.pd"},
      {"D:\\dot.pd", root / "other" / "dot.pd"},
  };
  for (const Case& c : cases) {
    FILE* f = Pd_OpenFile(c.typed, "wb");
    ASSERT_NE(nullptr, f) << c.typed;
    std::fclose(f);
    EXPECT_TRUE(fs::exists(c.host)) << c.typed;
    f = Pd_OpenFile(c.typed, "rb");
    EXPECT_NE(nullptr, f) << c.typed;
    if (f) std::fclose(f);
  }
  EXPECT_EQ(nullptr, Pd_OpenFile("Q:none.pd", "rb"));  // no such drive
  EXPECT_EQ(nullptr, Pd_OpenFile("missing.pd", "rb"));
}

}  // namespace
