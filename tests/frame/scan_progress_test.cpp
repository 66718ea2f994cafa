// The notice shown while a drive is scanned.
#include "frame/scan_progress.h"

#include <gtest/gtest.h>

#include "frame/attributes.h"
#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "platform/bios/video.h"
#include "platform/term/headless_terminal.h"
#include "tests/support/headless_machine.h"
#include "tests/support/screen_text.h"
#include "ui/display.h"

namespace {

class ScanNotice : public ::testing::Test {
 protected:
  // The tests compare exact colour attributes such as 0x3E, so the table must hold the colour set.
  void SetUp() override { memcpy(Attr_Table, Color_Attrs, sizeof Attr_Table); }
  HeadlessMachine machine;
  // Refers into machine, which must therefore be declared first.
  HeadlessTerminal& term = machine.term;
};

TEST_F(ScanNotice, OpensAtRowTenWithTheDriveAndClosesBackToTheCurrentWindow) {
  Window before = WN_Create(3, 10, 0x17);
  WN_Select(before);
  // Both calls get this variable's address: opening fills it, closing finds the notice through it
  // and sets it back to null.
  void* slot = nullptr;
  Scan_Info open{"C:", 1, &slot};
  Scan_Progress_Window(&open);
  ASSERT_NE(slot, nullptr);
  Kit_Compose();
  EXPECT_EQ(Screen_Text(11, 24, 30), "   Collecting Directory Info  ") << Screen_Dump();
  EXPECT_EQ(Screen_Text(12, 24, 18), "         for Drive");
  EXPECT_EQ(Screen_Text(12, 43, 2), "C:");
  // The text read from column 24 starts with three blanks, so column 27 is the C of Collecting.
  EXPECT_EQ(Screen_Attr(11, 27), 0x3E);
  EXPECT_EQ(Screen_Text(9, 23, 1), "\xDA");
  EXPECT_EQ(Screen_Attr(9, 23), 0x3A);
  EXPECT_NE(term.output().find("Collecting"), std::string::npos)
      << "the notice reaches the terminal before the scan starts";

  Scan_Info close{"C:", 0, &slot};
  Scan_Progress_Window(&close);
  EXPECT_EQ(slot, nullptr);
  // The test selected the first window but never displayed it, so an empty list means the notice
  // is gone.
  EXPECT_TRUE(WN_DisplayList().empty());
  EXPECT_EQ(WN_Current(), before);
  Scan_Progress_Window(&close);  // an empty slot does nothing
  WN_Destroy(before);
}

TEST_F(ScanNotice, WithoutACurrentWindowTheCursorComesBack) {
  WN_Select(nullptr);
  Video_SetCursorPos(7, 9);
  void* slot = nullptr;
  Scan_Info open{"D:", 1, &slot};
  Scan_Progress_Window(&open);
  // Moved away while the notice is open, so that 7,9 afterwards can only come from the closing
  // call.
  Video_SetCursorPos(0, 0);
  Scan_Info close{"D:", 0, &slot};
  Scan_Progress_Window(&close);
  EXPECT_EQ(Video_GetCursor().row, 7);
  EXPECT_EQ(Video_GetCursor().col, 9);
}

}  // namespace
