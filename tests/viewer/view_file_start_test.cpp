// CFS_View_File when it cannot start: nothing shown, nothing left on the
// display, bit 1 of Esc_Request set.
#include <gtest/gtest.h>

#include "kit/window.h"
#include "tests/support/headless_machine.h"
#include "tests/tree/file_list_stored.h"
#include "ui/abort.h"
#include "ui/screen_file.h"
#include "viewer/view_file.h"

namespace {

TEST(ViewFileStart, WithoutAStreamOrItsScreensNothingIsShown) {
  HeadlessMachine machine;
  ASSERT_EQ(NVW_Table, nullptr) << "no screen file loaded: screen 15 cannot be had";
  StoredDir top{"", {{"A.TXT", "alpha"}}, {}};
  CFS_Container* container = Stored_Container(CFS_KIND_FILE, top);
  ASSERT_NE(container, nullptr);
  CFS_File_Entry entry;
  struct Case {
    // The null container fails with -1. The real one gets further and fails with -3, as no screen
    // can be had.
    CFS_Container* container;
    int result;
  } cases[] = {{nullptr, -1}, {container, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    // Cleared in each round, so the 2 expected below must come from this call and not from the
    // round before.
    Esc_Request = 0;
    EXPECT_EQ(CFS_View_File("A.TXT", c.container, &entry), c.result);
    EXPECT_EQ(Esc_Request, 2);
    EXPECT_TRUE(WN_DisplayList().empty());
  }
  // Esc_Request is global; clearing it keeps the request from reaching later tests.
  Esc_Request = 0;
  CFS_Close_Container(container);
}

}  // namespace
