// A burst of keys faster than the program reads them (a held key, a remote
// link catching up) moves the tree as far as the keys say: none is lost.
#include <cstdio>
#include <string>

#include "tests/support/key_bytes.h"
#include "tests/tree/selection_fixture.h"
#include "tree/tree_window.h"
#include "ui/grid_reader.h"

namespace {

class KeyBurst : public SelectionScreen {};

TEST_F(KeyBurst, TwoHundredArrowsMoveTwoHundredRows) {
  for (int i = 0; i < 250; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "d%03d", i);
    c.Dir(name);
  }
  DT_WireTreeWindow();
  DT_Drive* drive = DT_DriveOf('C');
  ASSERT_TRUE(DT_Prepare(drive));
  std::strcpy(Cur_Path, "C:\\D000");
  std::string burst;
  for (int i = 0; i < 200; ++i) burst += kDown;
  term.type(burst + kEnter);  // one read's worth after another, all at once
  Window strip = WN_Create(1, 73, Tree_Attrs[kTA_Highlight]);
  Win_Loc view{1, 0, 7, 3}, strip_loc{1, 0, 21, 3};
  Win_Border none;
  DT_Node* node = DT_RunTree(drive, strip, &view, &strip_loc, 13, 73, &none,
                             Tree_Attrs[kTA_HomeMark], kGridReadOptions);
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->find->name, "D200");
  EXPECT_EQ(term.bells(), 0);
  WN_Destroy(strip);
}

}  // namespace
