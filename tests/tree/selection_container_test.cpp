// Choosing a directory or a stored file inside a container.
#include <cstdio>
#include <string>

#include "tests/support/key_bytes.h"
#include "tests/tree/file_list_stored.h"
#include "tests/tree/selection_fixture.h"
#include "tree/selection.h"

namespace {

// Drives the container choosers with scripted keys over small containers written and reopened for
// each test. The chooser returns only when a choice is made or given up, so keys and screen checks
// are queued first, in the order they are to happen. Afterwards a test looks at the returned
// record, the path and whether any window is still displayed. A chosen file also leaves the
// container's stream at its content, which Content reads and decodes.
class StoredSelect : public SelectionScreen {
 protected:
  void SetUp() override {
    SelectionScreen::SetUp();
    top = StoredDir{"PROJECT",
                    {{"ZED.TXT", "zzz"}, {"ALPHA.TXT", "alpha text"}},
                    {StoredDir{"SRC", {{"MAIN.C", "int main;"}}, {}}}};
  }
  void TearDown() override {
    entry.reset();
    CFS_Close_Container(container);
    SelectionScreen::TearDown();
  }
  std::unique_ptr<CFS_File_Entry> ChooseFile() {
    return CFS_SelectContainerFile("VIEW", " pick a directory", "VIEW", " pick a file", path,
                                   container);
  }
  // The content of the chosen file, read from where the stream stands.
  std::string Content() {
    // Reading moves the stream on, so this works once per choice, before anything else moves the
    // stream.
    FILE* stream = CFS_Container_Stream(container);
    CFS_Content content;
    EXPECT_TRUE(CFS_Content_Begin(stream, &content));
    // Encoding keeps the length, so the size in the record serves for both buffers.
    std::string coded(entry->size, '\0'), plain(entry->size, '\0');
    EXPECT_EQ(std::fread(coded.data(), 1, coded.size(), stream), coded.size());
    CFS_Content_Decode(&content, reinterpret_cast<uint8_t*>(coded.data()),
                       reinterpret_cast<uint8_t*>(plain.data()), plain.size());
    return plain;
  }
  StoredDir top;
  CFS_Container* container = nullptr;
  std::unique_ptr<CFS_File_Entry> entry;
  char path[kPathSize] = {};
};

TEST_F(StoredSelect, FileChooserListsStoredOrderAndReturnsTheRecordAtItsContent) {
  container = Stored_Container(CFS_KIND_TREE, top);
  term.type(kEnter);  // the top directory
  // Queued between two keys, this runs while the chooser shows the list and waits for the next
  // one.
  term.when_idle([&] {
    EXPECT_EQ(Screen_Text(7, 7, 8), "PROJECT\\") << Screen_Dump();
    EXPECT_EQ(Screen_Text(9, 7, 7), "ZED.TXT") << "stored order, not sorted";
    EXPECT_EQ(Screen_Text(9, 25, 9), "ALPHA.TXT");
  });
  // Right moves from ZED.TXT to ALPHA.TXT, the second name in the same row.
  term.type(std::string(kRight) + kEnter);
  entry = ChooseFile();
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->name, "ALPHA.TXT");
  EXPECT_STREQ(path, "PROJECT\\ALPHA.TXT");
  EXPECT_EQ(Content(), "alpha text");
  EXPECT_TRUE(WN_DisplayList().empty());
}

TEST_F(StoredSelect, EscInTheListGoesBackToTheTree) {
  container = Stored_Container(CFS_KIND_DRIVE, top);
  term.type(kEnter);
  term.type(kEsc);
  // Esc has closed the root's list; Down moves from the root to SRC, whose only file the next
  // Enter takes.
  term.type(std::string(kDown) + kEnter);  // SRC
  term.type(kEnter);
  entry = ChooseFile();
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->name, "MAIN.C");
  EXPECT_STREQ(path, " \\(ROOT) \\SRC\\MAIN.C");
  EXPECT_EQ(Content(), "int main;");
}

TEST_F(StoredSelect, EscInTheTreeChoosesNothing) {
  container = Stored_Container(CFS_KIND_TREE, top);
  term.type(kEsc);
  EXPECT_EQ(ChooseFile(), nullptr);
  EXPECT_TRUE(WN_DisplayList().empty());
}

TEST_F(StoredSelect, ASingleFileContainerGivesItsRecordAtOnce) {
  // This kind stores just the first file. No key is queued, because there is nothing to choose
  // from.
  top.files = {{"ONLY.DAT", "just this"}};
  container = Stored_Container(CFS_KIND_FILE, top);
  entry = ChooseFile();
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->name, "ONLY.DAT");
  EXPECT_STREQ(path, "ONLY.DAT");
  EXPECT_EQ(Content(), "just this");
}

TEST_F(StoredSelect, DirectoryBrowserWritesTheContainerPath) {
  container = Stored_Container(CFS_KIND_TREE, top);
  term.type(std::string(kDown) + kEnter);
  EXPECT_TRUE(CFS_SelectContainerDir("VIEW", " the tree", path, container));
  EXPECT_STREQ(path, "PROJECT\\SRC");
  EXPECT_TRUE(WN_DisplayList().empty());
}

TEST_F(StoredSelect, DirectoryBrowserOfASingleFileShowsTheNotice) {
  top.files = {{"ONLY.DAT", "x"}};
  container = Stored_Container(CFS_KIND_FILE, top);
  // The old text shows that the refused call empties the path instead of leaving it alone.
  std::strcpy(path, "old");
  bool shown = false;
  // The check runs before the Enter that closes the notice, so the flag records that it was on
  // screen.
  term.when_idle([&] { shown = !WN_DisplayList().empty(); });
  term.type(kEnter);
  EXPECT_FALSE(CFS_SelectContainerDir("VIEW", " the tree", path, container));
  EXPECT_TRUE(shown) << "the notice waits for a key";
  EXPECT_STREQ(path, "");
  EXPECT_TRUE(WN_DisplayList().empty());
}

}  // namespace
