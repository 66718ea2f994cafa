/*
 * Prints directory trees through CFS_Print_Branch and compares the bytes sent to the printer with
 * pages built by hand. Load stores a StoredDir tree in a container and reads it back as nodes,
 * Open sets the printer up, and Sent returns what reached it. Copy builds the expected page for
 * one copy. The tests run for the legacy and the secure container format, and both must give the
 * same bytes.
 */
#include <string>
#include <vector>

#include "print/print_listings.h"
#include "tests/print/listing_fixture.h"
#include "tree/container_tree.h"

namespace {

// Takes the children by value, so calls can be nested to write a whole tree as one expression.
StoredDir Dir(const std::string& name, std::vector<StoredDir> dirs = {}) {
  StoredDir d;
  d.name = name;
  d.dirs = std::move(dirs);
  return d;
}

class Print_Directory : public Listing_Test {
 protected:
  void TearDown() override {
    // The tree was read from the container, so it goes first, before the base class tears down its
    // own state.
    CT_Release(&tree);
    Listing_Test::TearDown();
  }
  // The stored tree; its window needs no screen here.
  const CT_Node* Load(uint8_t kind, StoredDir& top) {
    // The node returned belongs to tree and is valid until CT_Release, so a test must finish
    // printing before it releases.
    Make(kind, top);
    CT_LoadTree(&tree, container);
    EXPECT_NE(nullptr, tree);
    return tree ? tree->root : nullptr;
  }
  // One copy: the centred bold heading (17 characters in 160 hics: 76.5
  // hics in), each line from the left limit, new lines to the page's end.
  static std::string Copy(const std::vector<std::string>& lines) {
    std::string out = std::string(76, ' ') + "\033EDirectory Tree \033F" + New_Lines(2);
    for (const std::string& line : lines) out += "     " + line + "\n\r";
    // A page is 66 lines: the heading takes two new lines and each tree line one, so five tree
    // lines are followed by 66 - 2 - 5 = 59.
    return out + New_Lines(66 - 2 - static_cast<int>(lines.size()));
  }
  CT_Tree* tree = nullptr;
};

// PROJECT: DOCS (A, B (C)), SRC, TOOLS (X), in stored order.
TEST_P(Print_Directory, TreeIsDrawnWithCodePage437Lines) {
  // A first child shares its parent's row, and later ones get rows of their own. A name takes 13
  // columns after a three-column connector, so the bar beside B is followed by 15 blanks to fill
  // the 16. The connector depends on the siblings: \302 when more follow on a first child, \304
  // for an only child, \303 in the middle and \300 for the last.
  StoredDir top = Dir("PROJECT", {Dir("DOCS", {Dir("A"), Dir("B", {Dir("C")})}), Dir("SRC"),
                                  Dir("TOOLS", {Dir("X")})});
  const CT_Node* root = Load(CFS_KIND_TREE, top);
  ASSERT_NE(nullptr, root);
  Open(Listing_Def());
  EXPECT_TRUE(CFS_Print_Branch(kPrintLeft, kPrintRight, 3, root, Print_Job{}));
  std::string copy = Copy({
      "  PROJECT (ROOT)",
      "  \303\304\304DOCS         \302\304\304A            ",
      "  \263               \300\304\304B            \304\304\304C            ",
      "  \303\304\304SRC          ",
      "  \300\304\304TOOLS        \304\304\304X            ",
  });
  // The three copies share one leading and one closing \033F; these are not repeated per copy.
  EXPECT_EQ("\033F" + copy + copy + copy + "\033F", Sent());
}

TEST_P(Print_Directory, PrintersWithoutGraphicsGetPlainLines) {
  StoredDir top = Dir("PROJECT", {Dir("DOCS", {Dir("A"), Dir("B")}), Dir("SRC")});
  const CT_Node* root = Load(CFS_KIND_TREE, top);
  ASSERT_NE(nullptr, root);
  PRN_Def def = Listing_Def();
  // Without graphics, '+' stands for both the branch and the corner, so the last child looks like
  // the others.
  def.Graphics = 0;
  Open(def);
  EXPECT_TRUE(CFS_Print_Branch(kPrintLeft, kPrintRight, 1, root, Print_Job{}));
  std::string copy = Copy({
      "  PROJECT (ROOT)",
      "  +--DOCS         +--A            ",
      "  |               +--B            ",
      "  +--SRC          ",
  });
  EXPECT_EQ("\033F" + copy + "\033F", Sent());
}

struct First_Line_Case {
  const char* what;
  uint8_t kind;
  bool subdirectory;
  std::string first;
};

// A branch without subdirectories prints its first line alone.
TEST_P(Print_Directory, FirstLineNamesTheBranch) {
  const First_Line_Case cases[] = {
      {"whole drive", CFS_KIND_DRIVE, false, "   \\(ROOT)"},
      {"directory", CFS_KIND_TREE, false, "  PROJECT (ROOT)"},
      {"subdirectory", CFS_KIND_TREE, true, "  \\DOCS"},
  };
  for (const First_Line_Case& c : cases) {
    StoredDir top = Dir("PROJECT", {Dir("DOCS")});
    const CT_Node* root = Load(c.kind, top);
    ASSERT_NE(nullptr, root) << c.what;
    // root->child is DOCS, which has no children here, so its heading line is all that is printed.
    const CT_Node* node = c.subdirectory ? root->child : root;
    Open(Listing_Def());
    EXPECT_TRUE(CFS_Print_Branch(kPrintLeft, kPrintRight, 1, node, Print_Job{})) << c.what;
    std::vector<std::string> lines = {c.first};
    if (!c.subdirectory) lines.push_back("  \300\304\304DOCS         ");
    EXPECT_EQ("\033F" + Copy(lines) + "\033F", Sent()) << c.what;
    PRN_Close();
    // Load fills tree again in the next round, so this round's tree and container are given up
    // here. Clearing the pointer keeps TearDown from seeing a closed container.
    CT_Release(&tree);
    CFS_Close_Container(container);
    container = nullptr;
  }
}

TEST_P(Print_Directory, NothingIsPrintedWithoutAReadyPrinter) {
  StoredDir top = Dir("PROJECT", {Dir("DOCS")});
  const CT_Node* root = Load(CFS_KIND_TREE, top);
  // Nothing has been opened yet, so this call fails for want of a printer. The second has an open
  // printer but a ready callback that says no.
  EXPECT_FALSE(CFS_Print_Branch(kPrintLeft, kPrintRight, 1, root, Print_Job{}));
  Open(Listing_Def());
  Print_Job refused;
  refused.ready = [] { return false; };
  EXPECT_FALSE(CFS_Print_Branch(kPrintLeft, kPrintRight, 1, root, refused));
  EXPECT_EQ("", Sent());
}

INSTANTIATE_TEST_SUITE_P(Formats, Print_Directory,
                         ::testing::Values(CFS_FORMAT_LEGACY, CFS_FORMAT_SECURE), Format_Name);

}  // namespace
