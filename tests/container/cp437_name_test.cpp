// Entry names with CP437 letters, as DOS allowed them: an old container that
// holds one is sound, and the name comes back on the host as the same letter.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "container/container.h"
#include "container_test_util.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_stream.h"
#include "tests/support/temp_folder.h"

namespace {

// Drive D: on a temporary folder; the default drives come back afterwards,
// as the other tests of this program expect them.
class Cp437_Name : public Container_Test {
 protected:
  void SetUp() override {
    Container_Test::SetUp();
    dir = folder.path();
    std::string msg;
    ASSERT_EQ(Dos_InitFrom(("D=" + dir).c_str(), "", dir, &msg), 0) << msg;
  }
  void TearDown() override {
    Dos_Init("", nullptr);
    Container_Test::TearDown();
  }
  Temp_Folder folder{"cp437"};
  std::string dir;
};

TEST_F(Cp437_Name, LegacyContainerWithAnAccentedNameIsReadWholeAndRestoredByName) {
  const std::string cafe = "CAF\x90.TXT";  // CAFÉ.TXT in code page 437
  Stored_Dir top{"TOP", "", {{cafe, "", Pattern(300, 7)}, {"PLAIN.TXT", "", Pattern(20, 1)}}, {}};
  Bytes container = Build_Container(CFS_FORMAT_LEGACY, CFS_KIND_TREE, top, "pw");

  FILE* stream = Stream_Of(container);
  ASSERT_TRUE(CFS_Unlock(stream, "pw"));
  CFS_Check_Result check;
  CFS_Check_Container(stream, &check);
  EXPECT_EQ(check.status, CFS_CHECK_OK);
  std::fseek(stream, 0, SEEK_SET);
  Read_Back back = Read_Container(stream);
  std::fclose(stream);
  ASSERT_TRUE(back.ok);
  ASSERT_EQ(back.files.size(), 2u);
  Bytes data;
  for (const auto& [path, bytes] : back.files)
    if (path.size() >= cafe.size() &&
        path.compare(path.size() - cafe.size(), cafe.size(), cafe) == 0)
      data = bytes;
  EXPECT_EQ(data, Pattern(300, 7));

  // Restored under its entry name, the file is café.txt on the host and
  // CAFÉ.TXT to DOS again.
  FILE* out = Dos_FOpen(("D:\\" + cafe).c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(data.data(), 1, data.size(), out);
  std::fclose(out);
  FILE* host = std::fopen((dir + "/caf\xC3\xA9.txt").c_str(), "rb");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(Bytes_Of(host), data);
  std::fclose(host);
  Dos_FindRec rec;
  ASSERT_EQ(Dos_FindFirst("D:\\*.*", 0, &rec), 0);
  EXPECT_EQ(std::string(rec.name), cafe);
  EXPECT_EQ(Dos_FindNext(&rec), 18);
}

}  // namespace
