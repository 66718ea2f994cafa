// The directory tree stored in a container: load in both formats, stored
// order, positions, paths, damaged and deep containers, the tree read.
#include "tree/container_tree.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tests/tree/file_list_stored.h"
#include "tests/tree/selection_fixture.h"
#include "tree/file_list.h"
#include "tree/tree_window.h"
#include "ui/grid_reader.h"

namespace {

// A path buffer of the caller's, alive for one assertion.
std::array<char, kPathSize> Path_Buffer() {
  return {};
}

// The tree as text: "NAME(child,child)" in sibling order.
std::string Shape(const CT_Node* n) {
  std::string out;
  for (; n; n = n->next) {
    if (!out.empty()) out += ",";
    out += n->name;
    if (n->child) out += "(" + Shape(n->child) + ")";
  }
  return out;
}

std::string Cells(Menu m, int row, int col, int n) {
  std::string s;
  for (int c = col; c < col + n; ++c) s += static_cast<char>(m->win->get(row, c).ch);
  return s;
}

// Directories come before files here, the reverse of StoredDir's own members, so the fields are
// set by name.
StoredDir Dir(const std::string& name, std::vector<StoredDir> dirs = {},
              std::vector<StoredFile> files = {}) {
  StoredDir d;
  d.name = name;
  d.dirs = std::move(dirs);
  d.files = std::move(files);
  return d;
}

class ContainerTree : public SelectionScreen {
 protected:
  void TearDown() override {
    CT_Release(&tree);
    CFS_Close_Container(container);
    WN_Destroy(strip);
    SelectionScreen::TearDown();
  }
  // Writes a container of kind in format and opens it with its password.
  void Make(CFS_Format format, uint8_t kind, StoredDir& top) {
    CFS_Close_Container(container);
    container = Stored_Container(kind, top, format);
    // A failed ASSERT leaves this helper, not the test that called it.
    ASSERT_NE(container, nullptr);
  }
  // A legacy container of the same body cut after `keep` bytes.
  void Cut_Legacy(uint8_t kind, StoredDir& top, long keep) {
    CFS_Close_Container(container);
    FILE* whole = Stored_Bytes(kind, top, CFS_FORMAT_LEGACY);
    // The container goes on reading the cut stream after whole is closed, so the cut has to be a
    // stream of its own.
    container = CFS_Open_Stream(Stored_Cut(whole, keep), "secret");
    std::fclose(whole);
    ASSERT_NE(container, nullptr);
  }
  CT_Tree* tree = nullptr;
  CFS_Container* container = nullptr;
  Window strip = nullptr;
};

TEST_F(ContainerTree, BothFormatsLoadTheStoredOrderWithPositionsAndPaths) {
  for (CFS_Format format : {CFS_FORMAT_LEGACY, CFS_FORMAT_SECURE}) {
    SCOPED_TRACE(format == CFS_FORMAT_LEGACY ? "legacy" : "secure");
    StoredDir top = Dir("PROJECT", {Dir("ZED", {Dir("INNER")}), Dir("SRC")},
                        {{"A.TXT", "some text"}, {"B.TXT", "more"}});
    // Writing the container fills in the position of top and its subdirectories, which the checks
    // below take as the expected offsets.
    Make(format, CFS_KIND_TREE, top);
    ASSERT_TRUE(CT_LoadTree(&tree, container));
    EXPECT_EQ(CT_Single_File, 0);
    EXPECT_EQ(Shape(tree->root), "PROJECT(ZED(INNER),SRC)") << "siblings are not sorted";
    EXPECT_EQ(tree->root->position, 34);
    EXPECT_EQ(tree->root->child->position, top.dirs[0].position);
    EXPECT_EQ(tree->root->child->next->position, top.dirs[1].position);
    // INNER lies two levels below the root, giving 5 + 32 = 37 columns. It shares a row with its
    // parent ZED, so ZED and SRC make 2 rows, and the height is 5.
    EXPECT_EQ(tree->width, 5 + 16 * 2);
    EXPECT_EQ(tree->height, 2 + 3);
    CT_Node* src = tree->root->child->next;
    EXPECT_STREQ(CT_makepath(src, Path_Buffer().data()), "PROJECT\\SRC");
    EXPECT_STREQ(CT_makepath(tree->root, Path_Buffer().data()), "PROJECT\\");
    EXPECT_EQ(CT_FindAt(tree->root, src->row, src->col), src);
    // A first child stands on its parent's row, 16 columns further right: ZED is at row 2, column
    // 7, so INNER is at column 23.
    EXPECT_EQ(CT_FindAt(tree->root, 2, 23), tree->root->child->child);
    EXPECT_EQ(CT_FindAt(tree->root, 9, 9), nullptr);
    ASSERT_NE(tree->window, nullptr);
    CT_Release(&tree);
  }
}

TEST_F(ContainerTree, KindsOfContainer) {
  StoredDir only;
  only.files = {{"ONLY.DAT", "x"}};
  Make(CFS_FORMAT_SECURE, CFS_KIND_FILE, only);
  // A single stored file has no tree: the load answers false and sets CT_Single_File, which the
  // next load has to put back to 0.
  EXPECT_FALSE(CT_LoadTree(&tree, container));
  EXPECT_EQ(CT_Single_File, 1);

  StoredDir drive = Dir("", {Dir("DOCS")}, {{"ROOT.TXT", "r"}});
  Make(CFS_FORMAT_SECURE, CFS_KIND_DRIVE, drive);
  ASSERT_TRUE(CT_LoadTree(&tree, container));
  EXPECT_EQ(CT_Single_File, 0);
  EXPECT_STREQ(tree->root->name, " \\(ROOT) ");
  // A drive stores no record for its root, so position 0 takes the place of an offset.
  EXPECT_EQ(tree->root->position, 0);
  EXPECT_STREQ(CT_makepath(tree->root->child, Path_Buffer().data()), " \\(ROOT) \\DOCS");

  StoredDir bare = Dir("EMPTY");
  Make(CFS_FORMAT_LEGACY, CFS_KIND_TREE, bare);
  ASSERT_TRUE(CT_LoadTree(&tree, container)) << "a root alone is still a tree";
  // 5 + 16 * 0 would give 5 columns; a root without children gets 11 instead.
  EXPECT_EQ(tree->width, 11);
  EXPECT_EQ(tree->height, 4);
}

TEST_F(ContainerTree, LayoutOfTheStoredTreeCellByCell) {
  StoredDir drive = Dir("", {Dir("ONE", {Dir("TWO"), Dir("SIX")})});
  Make(CFS_FORMAT_SECURE, CFS_KIND_DRIVE, drive);
  ASSERT_TRUE(CT_LoadTree(&tree, container));
  Menu m = tree->window;
  EXPECT_EQ(Cells(m, 1, 0, 11), " " + std::string(kRootText) + " ");
  // A level takes 16 columns. The branch starts at column 4 and ONE at 7; ten line cells fill
  // columns 10 to 19, then the next branch starts at 20 and TWO at 23.
  EXPECT_EQ(Cells(m, 2, 4, 22), "\xC0\xC4\xC4ONE" + std::string(10, '\xC4') + "\xC2\xC4\xC4TWO");
  EXPECT_EQ(Cells(m, 3, 0, 26), std::string(20, ' ') + "\xC0\xC4\xC4SIX")
      << "no line at column 4: ONE has no next sibling";
  EXPECT_EQ(m->win->get(2, 10).attr, Tree_Attrs[kTA_Lines]);
  EXPECT_EQ(m->win->get(2, 7).attr, Tree_Attrs[kTA_Normal]);
  // Items count from 0, with children before the next sibling: root 0, ONE 1, TWO 2, SIX 3.
  EXPECT_EQ(MN_FindItem(m, 3, 23), 3);
  EXPECT_EQ(m->win->options[kOptScrollLeft], 4);
  EXPECT_EQ(m->win->options[kOptScrollBottom], 2);
}

TEST_F(ContainerTree, ADamagedContainerShowsTheDirectoriesReadBeforeTheDamage) {
  StoredDir top = Dir("TOP", {Dir("FIRST", {}, {{"F.TXT", "ok"}}),
                              Dir("SECOND", {}, {{"BIG.BIN", "0123456789"}}), Dir("THIRD")});
  // This container is written for the positions it fills in; the cut below is worked out from
  // SECOND's.
  Make(CFS_FORMAT_LEGACY, CFS_KIND_TREE, top);
  // Cut inside SECOND's file: its content runs past the end.
  Cut_Legacy(CFS_KIND_TREE, top, top.dirs[1].position + 18 + 2 + 22 + 4);
  // From SECOND's position on, the cut keeps its 18-byte record, the 2-byte file count, the
  // 22-byte file entry and 4 of the 10 content bytes. SECOND was read by then and stays in the
  // tree; THIRD was not reached.
  ASSERT_TRUE(CT_LoadTree(&tree, container));
  EXPECT_EQ(Shape(tree->root), "TOP(FIRST,SECOND)");
}

TEST_F(ContainerTree, ReadStartsOnTheRootAndShowsPathNotFoundForAPathTooLong) {
  // 22 levels of 12-character names: the deepest paths pass 260 bytes.
  StoredDir deepest = Dir("D21ABCDE.FGH");
  // Built from the inside out, D21 first and D00 last. A level adds 13 bytes with its backslash,
  // so the deepest path is 3 + 22 * 13 = 289 bytes.
  for (int i = 20; i >= 0; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "D%02dABCDE.FGH", i);
    deepest = Dir(name, {deepest});
  }
  StoredDir top = Dir("TOP", {deepest});
  Make(CFS_FORMAT_SECURE, CFS_KIND_TREE, top);
  ASSERT_TRUE(CT_LoadTree(&tree, container));
  strip = WN_Create(1, 73, Tree_Attrs[kTA_Highlight]);
  Win_Loc view{1, 0, 7, 3}, strip_loc{1, 0, 21, 3};
  Win_Border none;
  // Keys and checks are queued before the run and take their turn inside it. The space after the
  // path shows that nothing follows it on the strip.
  term.when_idle([] { EXPECT_EQ(Screen_Text(21, 3, 5), "TOP\\ ") << Screen_Dump(); });
  term.type("\x1b[B");
  term.when_idle([] { EXPECT_EQ(Screen_Text(21, 3, 17), "TOP\\D00ABCDE.FGH "); });
  term.type("\x1b[F");
  term.when_idle(
      [] { EXPECT_EQ(Screen_Text(21, 3, 16), std::string(kPathNotFound) + " ") << Screen_Dump(); });
  term.type("\x1b[H\r");
  EXPECT_EQ(CT_RunTree(tree, strip, &view, &strip_loc, 13, 73, &none, kGridReadOptions),
            tree->root);
  term.type("\x1b");
  EXPECT_EQ(CT_RunTree(tree, strip, &view, &strip_loc, 13, 73, &none, kGridReadOptions), nullptr);
  // No key is queued for this run, so the missing strip has to be refused before the first read.
  EXPECT_EQ(CT_RunTree(tree, nullptr, &view, &strip_loc, 13, 73, &none, kGridReadOptions), nullptr);
  EXPECT_EQ(KT_Error(), kErrBadWindow);
}

// A stream over bytes in memory that notes how far reads have reached;
// unbuffered, so every read is one the readers asked for.
struct Tracked {
  std::string bytes;
  // The mark in reached moves with reads alone: a seek past the body does not count until bytes
  // are read there.
  int64_t pos = 0, reached = 0;
  static ssize_t Read(void* cookie, char* buffer, size_t n) {
    auto* t = static_cast<Tracked*>(cookie);
    size_t left = t->pos < static_cast<int64_t>(t->bytes.size()) ? t->bytes.size() - t->pos : 0;
    size_t got = std::min(n, left);
    std::memcpy(buffer, t->bytes.data() + t->pos, got);
    t->pos += static_cast<int64_t>(got);
    t->reached = std::max(t->reached, t->pos);
    return static_cast<ssize_t>(got);
  }
  static int Seek(void* cookie, off64_t* offset, int whence) {
    auto* t = static_cast<Tracked*>(cookie);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? t->pos : t->bytes.size();
    t->pos = base + *offset;
    *offset = t->pos;
    return 0;
  }
  FILE* Open() {
    // The stream keeps a pointer to this object, which therefore has to outlive it.
    FILE* f = fopencookie(this, "rb", {Read, nullptr, Seek, nullptr});
    setvbuf(f, nullptr, _IONBF, 0);
    return f;
  }
};

TEST_F(ContainerTree, ReadersGoNoFurtherThanTheEndOfTheBody) {
  StoredDir top = Dir("TOP", {Dir("ONE", {}, {{"X.TXT", "x"}}), Dir("TWO", {Dir("DEEP")})},
                      {{"A.TXT", "alpha"}, {"B.TXT", ""}});
  for (CFS_Format format : {CFS_FORMAT_SECURE, CFS_FORMAT_LEGACY}) {
    SCOPED_TRACE(format == CFS_FORMAT_LEGACY ? "legacy" : "secure");
    // After the body: the secure trailer, or for legacy a copy of the body
    // from its top directory on, which reads as entries if a walk goes on.
    FILE* written = Stored_Bytes(CFS_KIND_TREE, top, format);
    Tracked tracked;
    std::rewind(written);
    for (int ch; (ch = std::fgetc(written)) != EOF;) tracked.bytes += static_cast<char>(ch);
    std::fclose(written);
    // The secure body ends before a trailer, so its end cannot be told from the length; -1 skips
    // the exact check below.
    const int64_t body_end =
        format == CFS_FORMAT_LEGACY ? static_cast<int64_t>(tracked.bytes.size()) : -1;
    if (format == CFS_FORMAT_LEGACY) tracked.bytes += tracked.bytes.substr(kHeaderSize);
    CFS_Close_Container(container);
    container = CFS_Open_Stream(tracked.Open(), "secret");
    ASSERT_NE(container, nullptr);
    if (body_end >= 0) {
      EXPECT_EQ(CFS_Container_Body_End(container), body_end);
    }
    // Forgets what opening the container read, so that the walk alone is measured.
    tracked.reached = 0;
    ASSERT_TRUE(CT_LoadTree(&tree, container));
    EXPECT_EQ(Shape(tree->root), "TOP(ONE,TWO(DEEP))");
    EXPECT_EQ(tracked.reached, CFS_Container_Body_End(container))
        << "the walk reads the whole body";
    std::vector<CT_Node*> nodes = {tree->root};
    // The vector grows while it is walked, so it is indexed: push_back may move the elements and
    // would leave an iterator dangling.
    for (size_t i = 0; i < nodes.size(); ++i)
      for (CT_Node* n = nodes[i]->child; n; n = n->next) nodes.push_back(n);
    int files = 0;
    for (CT_Node* n : nodes) {
      FNode* list = CFS_File_List(n, container, 4);
      ASSERT_NE(list, nullptr);
      for (const FT_Entry* e = list->first; e; e = e->next, ++files)
        CFS_Find_Entry(n, container, e->name);
      // A name that is not there makes the search go through the directory to its end, where an
      // overrun would show.
      CFS_Find_Entry(n, container, "NONE.TXT");
      FT_FreeList(list);
    }
    EXPECT_EQ(files, 3);
    EXPECT_LE(tracked.reached, CFS_Container_Body_End(container));
    CT_Release(&tree);
    // The stream reads from tracked, which ends with this pass, so the container is closed here;
    // the null keeps TearDown from closing it again.
    CFS_Close_Container(container);
    container = nullptr;
  }
}

}  // namespace
