/*
 * Checks how parts of a directory tree are loaded from single paths, over a real temporary
 * directory that serves as drive D. Each test starts from a new drive table. DT_AddPath adds nodes
 * along one path, DT_ScanBelow reads a whole subtree, and Sel_FromPath loads as much as the kind
 * of path calls for. Results are compared as text through Shape and Path_Of, which covers sibling
 * order and parent links. The tree is shared global state, so it is freed after each test and
 * before each selection case.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <string>

#include "container/records.h"
#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_path.h"
#include "temp_drive.h"
#include "tree/dir_tree.h"
#include "tree/file_list.h"
#include "tree/selection_path.h"
#include "tree/tree_paths.h"

namespace {

// The tree as text: "NAME(child,child)" in sibling order.
std::string Shape(const DT_Node* n) {
  std::string out;
  // A null node gives an empty string, so a drive without loaded children compares equal to "".
  for (; n; n = n->next) {
    if (!out.empty()) out += ",";
    out += n->find->name;
    if (n->child) out += "(" + Shape(n->child) + ")";
  }
  return out;
}

std::string Path_Of(DT_Node* node) {
  std::array<char, kPathSize> buf{};
  return DT_makepath(node, buf.data()) ? buf.data() : "<none>";
}

class PathTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string msg;
    std::string drive_list = "D=" + d.path();
    // The DOS drive list has to be in place before DT_InitDrives; it names one drive, hence the
    // count of 1 below.
    ASSERT_EQ(Dos_InitFrom(drive_list.c_str(), "", d.path(), &msg), 0) << msg;
    Cur_Path[0] = Home_Path[0] = 0;
    Scan_Progress = nullptr;
    DT_Build_Window = nullptr;
    ASSERT_EQ(DT_InitDrives(), 1);
    for (const char* dir : {"a", "a/x", "a/y", "b", "b/deep", "c", "Long Folder Name"}) d.Dir(dir);
    d.File("a/notes.txt", "twelve bytes");
  }
  void TearDown() override { DT_FreeAll(); }
  DT_Drive* Drive() { return DT_DriveOf('D'); }
  TempDir d;
};

TEST_F(PathTree, AddPathPutsOnlyTheChainIntoTheTreeInSiblingOrder) {
  DT_Node* deep = DT_AddPath("D:\\B\\DEEP");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(Path_Of(deep), "D:\\B\\DEEP");
  EXPECT_EQ(Shape(Drive()->root->child), "B(DEEP)");
  DT_Node* y = DT_AddPath("d:\\a\\y");
  ASSERT_NE(y, nullptr);
  DT_Node* alias = DT_AddPath("D:\\LONGFO~1");
  ASSERT_NE(alias, nullptr);
  EXPECT_EQ(Shape(Drive()->root->child), "A(Y),B(DEEP),LONGFO~1");
  // what is there already is found, not added twice
  EXPECT_EQ(DT_AddPath("D:\\A"), y->parent);
  EXPECT_EQ(DT_AddPath("D:\\"), Drive()->root);
  // Root, B, DEEP, A, Y and LONGFO~1 make six; the repeated calls for A and the root added
  // nothing.
  EXPECT_EQ(Drive()->count, 6);
  EXPECT_EQ(DT_FindPath("D:\\B\\DEEP"), deep);
  // the search record is the one a drive scan gives
  EXPECT_TRUE(deep->find->attrib & kDosAttrDirectory);
  EXPECT_NE(deep->find->date, 0);
}

TEST_F(PathTree, AddPathRefusesWhatIsNoDirectory) {
  // In turn: a missing name, a file as the last part, a file in the middle, and a drive that is
  // not in the list.
  for (const char* path : {"D:\\NOPE", "D:\\A\\NOTES.TXT", "D:\\A\\NOTES.TXT\\X", "Q:\\A"})
    EXPECT_EQ(DT_AddPath(path), nullptr) << path;
  // a failed walk leaves the chain it found
  DT_Node* root = Drive()->root;
  EXPECT_EQ(Shape(root ? root->child : nullptr), "A");
}

TEST_F(PathTree, ScanBelowReplacesTheChildrenWithTheSortedSubtree) {
  d.Dir("a/m");
  d.Dir("a/m/q");
  DT_Node* a = DT_AddPath("D:\\A");
  // Y is loaded first, so a scan that only appended would show it twice.
  ASSERT_NE(DT_AddPath("D:\\A\\Y"), nullptr);
  ASSERT_TRUE(DT_ScanBelow(a));
  EXPECT_EQ(Shape(Drive()->root->child), "A(M(Q),X,Y)");
  for (DT_Node* n = a->child; n; n = n->next) EXPECT_EQ(n->parent, a);
  // the same shape as a scan of the whole drive
  DT_Drive* drive = Drive();
  DT_ScanDrive(drive);
  DT_SortTree(drive->root);
  EXPECT_EQ(Shape(DT_FindPath("D:\\A")->child), "M(Q),X,Y");
}

TEST_F(PathTree, SelectionFromAPathKnowsFileDirectoryAndRoot) {
  chmod((d / "a/notes.txt").c_str(), 0444);
  struct Case {
    const char* path;
    uint8_t kind;
    const char* dir;
    const char* file;  // null: a directory selection
    const char* shape;
  } cases[] = {
      {"D:\\A\\NOTES.TXT", CFS_KIND_FILE, "D:\\A", "NOTES.TXT", "A"},
      {"D:\\A", CFS_KIND_TREE, "D:\\A", nullptr, "A(X,Y)"},
      {"D:\\", CFS_KIND_DRIVE, "D:\\", nullptr, "A(X,Y),B(DEEP),C,LONGFO~1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Start from nothing, so the shape shows only what this one path loaded.
    DT_FreeAll();
    uint8_t kind = 0xFF;
    Sel_List* sel = Sel_FromPath(c.path, &kind);
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(Path_Of(static_cast<DT_Node*>(sel->dir)), c.dir);
    EXPECT_EQ(Shape(Drive()->root->child), c.shape);
    if (c.file) {
      ASSERT_EQ(sel->count, 1);
      EXPECT_STREQ(sel->files[0]->name, c.file);
      // The length of the text "twelve bytes" written in SetUp.
      EXPECT_EQ(sel->files[0]->size, 12);
      EXPECT_TRUE(sel->files[0]->attribute & kDosAttrReadOnly);
    } else {
      EXPECT_EQ(sel->files, nullptr);
    }
    CFS_FreeSel(sel);
  }
  uint8_t kind = 0;
  EXPECT_EQ(Sel_FromPath("D:\\MISSING", &kind), nullptr);
}

}  // namespace
