// File lists of directories stored in a container, and finding a stored file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/tree/file_list_stored.h"
#include "tree/container_tree.h"
#include "tree/file_list.h"

namespace {

std::vector<std::string> Names(const FNode* list) {
  std::vector<std::string> out;
  for (const FT_Entry* e = list->first; e; e = e->next) out.push_back(e->name);
  return out;
}

class StoredList : public ::testing::Test {
 protected:
  void SetUp() override {
    // Contents of 3, 300 and 0 bytes make the reader skip different lengths to reach the next
    // entry.
    top = StoredDir{"PROJECT",
                    {{"ZED.TXT", "zzz"}, {"ALPHA.TXT", std::string(300, 'a')}, {"MID.TXT", ""}},
                    {StoredDir{"SRC", {{"MAIN.C", "int main;"}}, {}}}};
  }
  void TearDown() override {
    FT_FreeList(list);
    CFS_Close_Container(container);
  }
  // The list and search functions get a node with nothing but a position, so no tree has to be
  // loaded first; the other fields stay zero.
  CT_Node Node(long position) {
    CT_Node n{};
    n.position = static_cast<int32_t>(position);
    return n;
  }
  StoredDir top;
  CFS_Container* container = nullptr;
  FNode* list = nullptr;
};

TEST_F(StoredList, FilesOfEachDirectoryInStoredOrder) {
  container = Stored_Container(CFS_KIND_TREE, top);
  CT_Node root = Node(top.position);
  list = CFS_File_List(&root, container, 2);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->columns, 2);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"ZED.TXT", "ALPHA.TXT", "MID.TXT"}))
      << "not sorted";
  EXPECT_EQ(list->first->next->size, 300);
  // Packed as DOS does: years since 1980 from bit 9, the month from bit 5, the day in the low five
  // bits.
  EXPECT_EQ(list->first->date, (10 << 9) | (6 << 5) | 15);
  EXPECT_EQ(list->first->attribute, 0x20);
  // Freed here because the next result overwrites the pointer that TearDown would free.
  FT_FreeList(list);

  CT_Node src = Node(top.dirs[0].position);
  list = CFS_File_List(&src, container, 4);
  EXPECT_EQ(Names(list), std::vector<std::string>{"MAIN.C"});
}

TEST_F(StoredList, DriveRootReadsItsFilesFromOffset34) {
  container = Stored_Container(CFS_KIND_DRIVE, top);
  // Position 0 means the drive's root, which has no record of its own; its file count follows
  // right after the header.
  CT_Node root = Node(0);
  list = CFS_File_List(&root, container, 4);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"ZED.TXT", "ALPHA.TXT", "MID.TXT"}));
}

TEST_F(StoredList, BadArgumentsSetTheKitError) {
  container = Stored_Container(CFS_KIND_DRIVE, top);
  CT_Node root = Node(0);
  EXPECT_EQ(CFS_File_List(nullptr, container, 4), nullptr);
  EXPECT_EQ(KT_Error(), kErrBadWindow);
  EXPECT_EQ(CFS_File_List(&root, nullptr, 4), nullptr);
  EXPECT_EQ(KT_Error(), kErrBadWindow);
  // Lists of 2 and 4 columns are built in the tests above; 3 is refused, and the error changes
  // from the window one to the column one.
  EXPECT_EQ(CFS_File_List(&root, container, 3), nullptr);
  EXPECT_EQ(KT_Error(), kErrBadColumns);
}

TEST_F(StoredList, ACutLegacyContainerListsWhatCouldBeRead) {
  // Legacy containers carry no check value: a cut one is still opened.
  FILE* whole = Stored_Bytes(CFS_KIND_DRIVE, top, CFS_FORMAT_LEGACY);
  // Keep the header, the count and the first file only.
  FILE* cut = Stored_Cut(whole, 34 + 2 + 22 + 3 + 10);
  std::fclose(whole);
  container = CFS_Open_Stream(cut, "secret");
  ASSERT_NE(container, nullptr);
  EXPECT_FALSE(CFS_Container_Intact(container));
  CT_Node root = Node(0);
  list = CFS_File_List(&root, container, 4);
  ASSERT_NE(list, nullptr);
  // The stored count still says 3 files, but after ZED.TXT's 3 bytes of content the cut leaves
  // just 10 of the next entry's 22 bytes.
  EXPECT_EQ(Names(list), std::vector<std::string>{"ZED.TXT"});
  FT_FreeList(list);

  // A directory whose count cannot be read has an empty list.
  CT_Node beyond = Node(100000);
  list = CFS_File_List(&beyond, container, 4);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 0);
}

TEST_F(StoredList, FindEntryMatchesTheExactNameAndStopsAtItsContent) {
  container = Stored_Container(CFS_KIND_TREE, top);
  CT_Node root = Node(top.position);
  // A found entry leaves the container's stream at the start of that file's content. Another
  // search would move it, so the content is read first.
  std::unique_ptr<CFS_File_Entry> e = CFS_Find_Entry(&root, container, "ALPHA.TXT");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->size, 300);
  CFS_Content content;
  FILE* stream = CFS_Container_Stream(container);
  // This runs on the stream before the content bytes are read, and the state it fills in is what
  // decodes them.
  ASSERT_TRUE(CFS_Content_Begin(stream, &content));
  uint8_t coded[300], plain[300];
  ASSERT_EQ(std::fread(coded, 1, 300, stream), 300u);
  ASSERT_TRUE(CFS_Content_Decode(&content, coded, plain, 300));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(plain), 300), std::string(300, 'a'));

  EXPECT_EQ(CFS_Find_Entry(&root, container, "alpha.txt"), nullptr) << "case counts";
  EXPECT_EQ(CFS_Find_Entry(&root, container, "MAIN.C"), nullptr) << "only this directory";
  CT_Node src = Node(top.dirs[0].position);
  e = CFS_Find_Entry(&src, container, "MAIN.C");
  ASSERT_NE(e, nullptr);
}

}  // namespace

namespace {

TEST_F(StoredList, AListHoldsAtMost32767Files) {
  // A stored directory may count up to 65535 files; the list's count is
  // 16-bit signed, so it stops at 32767 instead of wrapping round.
  StoredDir many{"", {}, {}};
  // Three more than the list can hold: a 16-bit signed count that wrapped would show 32770 as
  // -32766.
  for (int i = 0; i < 32770; ++i) many.files.push_back({"F" + std::to_string(i), ""});
  container = Stored_Container(CFS_KIND_DRIVE, many);
  CT_Node root = Node(0);
  list = CFS_File_List(&root, container, 4);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 32767);
  const FT_Entry* last = list->first;
  while (last->next) last = last->next;
  // Following the links checks that the list itself ends at the limit, not just its count; F0 to
  // F32766 are 32767 names.
  EXPECT_STREQ(last->name, "F32766");
}

}  // namespace
