// The stored tree and file lists of a container beyond 4 GiB: directories
// keep their whole offsets, so the lists read the right entries.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/large_container.h"
#include "tests/tree/file_list_stored.h"
#include "tests/tree/selection_fixture.h"
#include "tree/container_tree.h"
#include "tree/file_list.h"

namespace {

class LargeContainerTree : public SelectionScreen {
 protected:
  void TearDown() override {
    FT_FreeList(list);
    CT_Release(&tree);
    CFS_Close_Container(container);
    SelectionScreen::TearDown();
  }
  CT_Tree* tree = nullptr;
  CFS_Container* container = nullptr;
  FNode* list = nullptr;
};

TEST_F(LargeContainerTree, DirectoryBeyond4GiBListsItsFile) {
  Stored_Buffers();
  // Legacy: no check value to compute over the zeros, the offsets are the same.
  Large_Container big = Write_Large_Container(CFS_FORMAT_LEGACY);
  ASSERT_NE(big.stream, nullptr);
  container = CFS_Open_Stream(big.stream, kLargePassword);
  ASSERT_NE(container, nullptr);
  ASSERT_TRUE(CT_LoadTree(&tree, container));
  ASSERT_NE(tree->root->child, nullptr);
  EXPECT_STREQ(tree->root->child->name, "SUB");
  EXPECT_EQ(tree->root->child->position, big.sub_at);
  EXPECT_GT(tree->root->child->position, int64_t{1} << 32);

  list = CFS_File_List(tree->root->child, container, 2);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->first, nullptr);
  EXPECT_STREQ(list->first->name, "NOTE.TXT");
  EXPECT_EQ(list->first->size, static_cast<int32_t>(std::strlen(kLargeNote)));
  FT_FreeList(list);
  list = CFS_File_List(tree->root, container, 2);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->first, nullptr);
  ASSERT_NE(list->first->next, nullptr);
  EXPECT_EQ(list->first->next->size, kLargeFileSize);
}

}  // namespace
