/*
 * Checks the directory tree of DOS-style drives against real directories: two temporary
 * directories are mapped to D: and E:, scanned, sorted and compared as text. The drive table,
 * current and home paths and hooks are globals, so the fixture sets them up afresh before a test
 * and frees the trees after it. A typical test makes directories, scans them, then looks nodes up
 * by path or by cell. DT_FindPath also records the root of the tree it searched, so a lookup by
 * path comes before lookups by cell. Some tests link nodes by hand to get exact orders and depths.
 */
#include "tree/dir_tree.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bios/console.h"
#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_path.h"
#include "temp_drive.h"
#include "tree/tree_paths.h"

namespace {

// A path buffer of the caller's, alive for one assertion.
std::array<char, kPathSize> Path_Buffer() {
  return {};
}

// The tree as text: "NAME(child,child)" in sibling order.
std::string Shape(const DT_Node* n) {
  std::string out;
  for (; n; n = n->next) {
    if (!out.empty()) out += ",";
    out += n->find->name;
    if (n->child) out += "(" + Shape(n->child) + ")";
  }
  return out;
}

class TreeDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    Init();
    // A scan returns to Cur_Path and calls Scan_Progress, so values left over from an earlier test
    // would change this one.
    Cur_Path[0] = 0;
    Home_Path[0] = 0;
    Scan_Progress = nullptr;
    DT_Build_Window = nullptr;
  }
  void TearDown() override { DT_FreeAll(); }
  void Init() {
    std::string msg;
    std::string drive_list = "D=" + d.path() + ";E=" + e.path();
    ASSERT_EQ(Dos_InitFrom(drive_list.c_str(), "", d.path(), &msg), 0) << msg;
    ASSERT_EQ(DT_InitDrives(), 2);
  }
  DT_Drive* Scan(char letter) {
    DT_Drive* drive = DT_DriveOf(letter);
    DT_ScanDrive(drive);
    // Sorting follows the scan so that the expected order does not depend on how the file system
    // lists its directories.
    DT_SortTree(drive->root);
    return drive;
  }
  TempDir d, e;
};

TEST_F(TreeDrive, DriveTableListsExistingLettersInOrder) {
  EXPECT_STREQ(DT_Drives[0].name, "D:");
  EXPECT_STREQ(DT_Drives[1].name, "E:");
  EXPECT_EQ(DT_Drives[0].root, nullptr);
  // Drive numbers count from A: as 0, so 3 is D:.
  EXPECT_EQ(Dos_GetDisk(), 3);  // probing puts the current drive back
}

TEST_F(TreeDrive, RootWithoutSubdirectoriesIsTheRootAlone) {
  d.File("only-a-file.txt");
  DT_Drive* drive = Scan('D');
  ASSERT_NE(drive->root, nullptr);
  EXPECT_EQ(drive->root->child, nullptr);
  EXPECT_STREQ(drive->root->find->name, "D:");
  EXPECT_EQ(drive->width, 11);
  EXPECT_EQ(drive->height, 4);
  EXPECT_STREQ(DT_makepath(drive->root, Path_Buffer().data()), "D:\\");
}

TEST_F(TreeDrive, ScanKeepsDirectoriesOnlySortedWithHiddenOnes) {
  for (const char* p :
       {"zeta", "alpha", "alpha/inner", "alpha/inner/deep", "Mid", ".git", "alpha/b2", "alpha/a1"})
    d.Dir(p);
  d.File("file.txt");
  d.File("alpha/file.dat");
  ASSERT_EQ(symlink((d / "zeta").c_str(), (d / "linkdir").c_str()), 0);
  DT_Drive* drive = Scan('D');
  // The symbolic link is left out although it leads to a directory, and .git, not a valid DOS
  // name, appears as GIT~1.
  EXPECT_EQ(Shape(drive->root->child), "ALPHA(A1,B2,INNER(DEEP)),GIT~1,MID,ZETA");
  DT_Node* git = DT_FindPath("D:\\GIT~1");
  ASSERT_NE(git, nullptr);
  EXPECT_EQ(git->find->attrib, kDosAttrDirectory | kDosAttrHidden);
  // width 5 + 16 * depth, height = rows + 3
  EXPECT_EQ(drive->width, 5 + 16 * 3);
  // Directories without children set the rows: A1, B2, DEEP, GIT~1, MID and ZETA make 6. ALPHA and
  // INNER share the row of their first child.
  EXPECT_EQ(drive->height, 6 + 3);
  for (DT_Node* n = drive->root->child; n; n = n->next) EXPECT_EQ(n->parent, drive->root);
}

TEST_F(TreeDrive, SortRepairsLinksAndLeavesSortedListsAlone) {
  DT_Find finds[4] = {};
  DT_Node nodes[4] = {};
  DT_Node root{};
  const char* names[] = {"D", "B", "C", "A"};
  for (int i = 0; i < 4; ++i) {
    std::strcpy(finds[i].name, names[i]);
    nodes[i].find = &finds[i];
    nodes[i].parent = &root;
    // The list starts as D, B, C, A, so sorting has to move both its head and its tail and mend
    // the null links at the ends.
    nodes[i].prev = i ? &nodes[i - 1] : nullptr;
    nodes[i].next = i < 3 ? &nodes[i + 1] : nullptr;
  }
  root.child = &nodes[0];
  DT_SortTree(&root);
  EXPECT_EQ(Shape(root.child), "A,B,C,D");
  EXPECT_EQ(root.child->prev, nullptr);
  for (DT_Node* n = root.child; n->next; n = n->next) EXPECT_EQ(n->next->prev, n);
  DT_Node* head = root.child;
  DT_Node* second = head->next;
  DT_SortTree(&root);
  EXPECT_EQ(root.child, head);
  EXPECT_EQ(head->next, second);
}

TEST_F(TreeDrive, FindPathForms) {
  d.Dir("dos");
  d.Dir("dos/bin");
  Scan('D');
  DT_Drive* drive = DT_DriveOf('D');
  struct Case {
    const char* path;
    const char* found;  // DT_makepath of the result, or null
  } cases[] = {
      {"D:\\", "D:\\"},
      {"D:", "D:\\"},
      {"D:\\dos", "D:\\DOS"},
      {"D:\\DOS\\BIN", "D:\\DOS\\BIN"},
      {"D:\\DOS\\NONE", nullptr},
      {"D:\\BIN", nullptr},
      {"D:\\DOS\\BIN\\X", nullptr},
      {"d:\\DOS", nullptr},
      {"E:\\", nullptr},
      {nullptr, nullptr},
  };
  // Directory names match in either case, but the drive letter must be upper case. E: is not found
  // because it was never scanned, and a lookup does not scan.
  for (const Case& c : cases) {
    DT_Node* n = DT_FindPath(c.path);
    if (!c.found) {
      EXPECT_EQ(n, nullptr) << (c.path ? c.path : "null");
    } else {
      ASSERT_NE(n, nullptr) << c.path;
      EXPECT_STREQ(DT_makepath(n, Path_Buffer().data()), c.found);
    }
  }
  DT_FindPath("D:\\");
  EXPECT_EQ(DT_Lookup_Root, drive->root);
}

TEST_F(TreeDrive, RescanReplacesTheTree) {
  d.Dir("first");
  DT_Drive* drive = Scan('D');
  EXPECT_EQ(Shape(drive->root->child), "FIRST");
  d.Dir("second");
  // Points DT_Lookup_Root at the first tree, which the rescan is about to replace.
  DT_FindPath("D:\\");
  Scan('D');
  EXPECT_EQ(Shape(drive->root->child), "FIRST,SECOND");
  EXPECT_EQ(DT_Lookup_Root, nullptr);  // never left pointing into the old tree
}

TEST_F(TreeDrive, ScanReportsStartAndEndAndGoesBackToCurPath) {
  // Static, since a lambda used as a plain function pointer cannot capture; cleared so that a
  // repeated run starts empty.
  static std::vector<std::string> calls;
  calls.clear();
  Scan_Progress = [](Scan_Info* info) {
    calls.push_back(std::string(info->drive) + (info->open ? " open" : " close"));
    // The slot lets the hook keep a pointer of its own from the start of a scan to its end; the
    // closing call has to find it unchanged.
    if (info->open)
      *info->slot = &calls;
    else
      EXPECT_EQ(*info->slot, &calls);
  };
  d.Dir("work");
  ASSERT_EQ(DT_ChangeDir("D:\\WORK"), 0);
  Scan('E');
  EXPECT_EQ(calls, (std::vector<std::string>{"E: open", "E: close"}));
  char cwd[kPathSize];
  EXPECT_STREQ(DT_GetCwd(cwd), "D:\\WORK");
}

TEST_F(TreeDrive, ChangeDirKeepsCurPathOnFailure) {
  d.Dir("a");
  ASSERT_EQ(DT_ChangeDir("D:\\A"), 0);
  EXPECT_STREQ(Cur_Path, "D:\\A");
  EXPECT_EQ(DT_ChangeDir("D:\\MISSING"), -1);
  EXPECT_EQ(DT_ChangeDir("Q:\\"), -1);
  EXPECT_STREQ(Cur_Path, "D:\\A");
  // DT_GoTo moves the current directory without touching Cur_Path, which DT_ChangeDir sets on
  // success.
  ASSERT_EQ(DT_GoTo("E:\\"), 0);
  EXPECT_STREQ(Cur_Path, "D:\\A");
  EXPECT_STREQ(DT_GetCwd(Path_Buffer().data()), "E:\\");
  DT_SetHome("D:\\A");
  EXPECT_STREQ(Home_Path, "D:\\A");
}

TEST_F(TreeDrive, UnreadableDirectoriesAreSkipped) {
  d.Dir("open");
  d.Dir("closed");
  d.Dir("closed/inside");
  // The other user has to get through the drive's root and into "open", so that "closed" is the
  // one directory it cannot read.
  chmod(d.path().c_str(), 0755);
  chmod((d / "open").c_str(), 0755);
  chmod((d / "closed").c_str(), 0);
  // As root every directory is readable: the scan runs as another user then.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child reports by exit code: 0 for the right tree, 1 for a wrong one, 2 if the user could
    // not be changed. _exit skips the destructors, which would otherwise clean up the fixture that
    // the parent still uses.
    if (geteuid() == 0 && seteuid(65534) != 0) _exit(2);
    DT_Drive* drive = Scan('D');
    _exit(drive->root && Shape(drive->root->child) == "OPEN" ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Opened again before the checks, so that the temporary directory can be removed even if one
  // fails.
  chmod((d / "closed").c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(TreeDrive, DirectoriesPastTheDosPathLimitStayOut) {
  std::string rel;
  for (int i = 0; i < 32; ++i) {
    rel += (rel.empty() ? "" : "/") + std::string("abcdefgh");
    d.Dir(rel);
  }
  DT_Drive* drive = Scan('D');
  int depth = 0;
  DT_Node* n = drive->root;
  while (n->child) n = n->child, ++depth;
  // "D:" + 28 * "\ABCDEFGH" = 254 bytes; a 29th level would pass 259
  EXPECT_EQ(depth, 28);
  ASSERT_NE(DT_makepath(n, Path_Buffer().data()), nullptr);
  EXPECT_EQ(std::strlen(DT_makepath(n, Path_Buffer().data())), 254u);
}

TEST_F(TreeDrive, MakepathRefusesPathsThatDoNotFit) {
  // Sized once, since the nodes point at each other and into finds; growing either vector would
  // move its elements.
  std::vector<DT_Find> finds(140);
  std::vector<DT_Node> nodes(140);
  for (size_t i = 0; i < nodes.size(); ++i) {
    std::strcpy(finds[i].name, i ? "A" : "D:");
    nodes[i].find = &finds[i];
    nodes[i].parent = i ? &nodes[i - 1] : nullptr;
  }
  // Cleared so that the transcript holds the output of the next call alone.
  Console_Reset();
  EXPECT_EQ(DT_makepath(&nodes[131], Path_Buffer().data()), nullptr);  // 131 levels below the root
  EXPECT_EQ(Con_Transcript(), "\a\a\a\aError storing path in DT_makepath()\n");
  char out[kPathSize];
  EXPECT_STREQ(DT_makepath(&nodes[3], out), "D:\\A\\A\\A");
  // 129 levels of "A" fit in length; a long name on top does not
  std::strcpy(finds[129].name, "ABCDEFGH.XYZ");
  Console_Reset();
  // "D:", 128 times "\A" and the 13 bytes of "\ABCDEFGH.XYZ" come to 271 bytes.
  EXPECT_EQ(DT_makepath(&nodes[129], Path_Buffer().data()), nullptr);
  EXPECT_EQ(Con_Transcript(), "\a\a\a\aError storing path in DT_makepath()\n");
}

TEST_F(TreeDrive, FindAtFollowsRowsAndColumns) {
  d.Dir("a");
  d.Dir("a/a1");
  d.Dir("a/a2");
  d.Dir("b");
  DT_Drive* drive = Scan('D');
  // layout as the tree window draws it: siblings down, children right
  DT_Node* a = drive->root->child;
  DT_Node* a1 = a->child;
  DT_Node* a2 = a1->next;
  DT_Node* b = a->next;
  drive->root->row = 0, drive->root->col = 0;
  a->row = 0, a->col = 16;
  a1->row = 0, a1->col = 32;
  a2->row = 1, a2->col = 32;
  b->row = 2, b->col = 16;
  // This lookup selects the tree for the DT_FindAt calls, which get no drive as an argument.
  DT_FindPath("D:\\");
  EXPECT_EQ(DT_FindAt(0, 0), drive->root);
  EXPECT_EQ(DT_FindAt(1, 32), a2);
  EXPECT_EQ(DT_FindAt(2, 16), b);
  EXPECT_EQ(DT_FindAt(0, 32), a1);
  // A2 is on row 1, but its parent A stands at column 16 of row 0, so this cell is empty.
  EXPECT_EQ(DT_FindAt(1, 16), nullptr);
}

TEST_F(TreeDrive, BindMountLoopEndsTheDescent) {
  d.Dir("top");
  d.Dir("top/loop");
  if (mount((d / "top").c_str(), (d / "top/loop").c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "bind mounts not allowed here";
  DT_Drive* drive = Scan('D');
  // The shape is taken first and the loop unmounted before the check, so the mount is gone when
  // the temporary directory is removed.
  std::string shape = Shape(drive->root->child);
  umount((d / "top/loop").c_str());
  // the directory that leads back up is left out, so the walk ends
  EXPECT_EQ(shape, "TOP");
}

TEST_F(TreeDrive, PrepareScansOnceAndBuildsTheWindowThroughTheHook) {
  static int built = 0;
  static KWindow window;
  built = 0;
  d.Dir("x");
  DT_Build_Window = [](DT_Drive* drive, int rows, int cols) {
    ++built;
    EXPECT_EQ(rows, 13);
    EXPECT_EQ(cols, 73);
    drive->window = &window;
    return true;
  };
  EXPECT_TRUE(DT_Prepare("D:\\X"));
  DT_Drive* drive = DT_DriveOf('D');
  DT_Node* root = drive->root;
  // The second call finds the tree and the window in place: the root stays the same and the hook
  // is not called again.
  EXPECT_TRUE(DT_Prepare(drive));
  EXPECT_EQ(drive->root, root);
  EXPECT_EQ(built, 1);
  drive->window = nullptr;  // not the kit's window: not for DT_DropWindows
  EXPECT_FALSE(DT_Prepare("Q:\\"));
}

}  // namespace
