// Screens of the table turned into windows, shown, copied and dropped.
#include "ui/screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/bios/console.h"
#include "ui/screen_file.h"

namespace {

// Windows are compared by pointer, so a copy with the same cells does not count as the original.
bool Displayed(Window w) {
  const auto& list = WN_DisplayList();
  return std::find(list.begin(), list.end(), w) != list.end();
}

// A table of three small screens made from known images.
class Screens : public ::testing::Test {
 protected:
  // The functions under test find their table through the global NVW_Table. Kit and console are
  // reset first, so windows or printed text left by an earlier test cannot alter the display list
  // and transcript checked here.
  void SetUp() override {
    Kit_Reset();
    Console_Reset();
    auto* t = new Screen_Table;
    t->screens.resize(3);
    Make(&t->screens[0], 2, 3, 5, 10, 0x17, "ABCDEF", 0x1E);
    Make(&t->screens[1], 1, 4, 24, 0, 0x30, "wxyz", 0x30);
    Make(&t->screens[2], 1, 2, 0, 0, 0x17, "ab", 0x17);
    NVW_Table = t;
  }
  void TearDown() override {
    // A test may have freed the table already and left NVW_Table null, so this call has to accept
    // a null table too.
    NVW_FreeScreens(NVW_Table);
    Kit_Reset();
  }

  // The text runs row by row and must hold at least h * w characters: in the 2 by 3 screen
  // "ABCDEF", cell (1, 2) is index 1 * 3 + 2 = 5, the 'F'.
  static void Make(NVW_Screen* s, int h, int w, int row, int col, uint8_t attr, const char* text,
                   uint8_t cell_attr) {
    std::vector<Cell> image(h * w);
    for (int i = 0; i < h * w; ++i) image[i] = Cell{static_cast<uint8_t>(text[i]), cell_attr};
    s->height = h, s->width = w, s->row = row, s->col = col, s->attr = attr;
    // One image is packed twice, first its characters and then its attributes, because the screen
    // keeps the two as separate planes.
    NVW_krumble(image.data(), h * w, s, kPlaneChars);
    NVW_krumble(image.data(), h * w, s, kPlaneAttrs);
  }
};

TEST_F(Screens, WindowIsMadeOnceFromTheScreenData) {
  Window w = Screen_Window(0, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->rows, 2);
  EXPECT_EQ(w->cols, 3);
  EXPECT_EQ(w->attr, 0x17);
  EXPECT_EQ(w->at(1, 2), (Cell{'F', 0x1E}));
  // The second request returns the pointer kept in the screen's slot instead of building another
  // window.
  EXPECT_EQ(Screen_Window(0, 0), w);
  EXPECT_EQ(NVW_Table->screens[0].window, w);
}

TEST_F(Screens, DecorationSetsTheOptionsOfANewWindow) {
  Window plain = Screen_Window(1, 0);
  Window decorated = Screen_Window(0, 1);
  // Neither option is expected to be -1, so a read that succeeds without storing a value would
  // show.
  int v6 = -1, v34 = -1;
  ASSERT_TRUE(WN_GetOption(decorated, kOptDecorate, &v6));
  ASSERT_TRUE(WN_GetOption(decorated, kOptBit4, &v34));
  EXPECT_EQ(v6, 1);
  EXPECT_EQ(v34, 0);
  ASSERT_TRUE(WN_GetOption(plain, kOptDecorate, &v6));
  EXPECT_EQ(v6, 0);
}

TEST_F(Screens, NoWindowOutOfRangeOrWithoutTable) {
  EXPECT_EQ(Screen_Window(3, 0), nullptr);
  EXPECT_EQ(Screen_Window(-1, 0), nullptr);
  Win_Loc loc;
  EXPECT_EQ(Show_Screen(7, &loc, nullptr, 0), nullptr);
  Remove_Screen(9);
  Destroy_Screen(-4);
  Drop_Screen(3);
  // With the table gone, even index 0, valid until now, has to give null.
  NVW_FreeScreens(NVW_Table);
  EXPECT_EQ(Screen_Window(0, 0), nullptr);
  EXPECT_EQ(Show_ScreenCopy(0, &loc, nullptr, 0), nullptr);
}

TEST_F(Screens, ShowScreenDisplaysAtTheStoredPlace) {
  Win_Loc loc;
  Window w = Show_Screen(0, &loc, nullptr, 0);
  ASSERT_NE(w, nullptr);
  // The caller's loc is filled from the row and column stored in the screen.
  EXPECT_EQ(loc.row, 5);
  EXPECT_EQ(loc.col, 10);
  EXPECT_TRUE(w->shown);
  EXPECT_EQ(w->loc.row, 5);
  EXPECT_EQ(w->loc.col, 10);
  // Shown again while up: the same window, still once on the display.
  EXPECT_EQ(Show_Screen(0, &loc, nullptr, 0), w);
  EXPECT_EQ(std::count(WN_DisplayList().begin(), WN_DisplayList().end(), w), 1);
}

TEST_F(Screens, CopyBelongsToTheCallerAndDropsCleanly) {
  Win_Loc loc;
  Window copy = Show_ScreenCopy(1, &loc, nullptr, 0);
  ASSERT_NE(copy, nullptr);
  // Making the copy also leaves the screen with a window of its own, which is never put on the
  // display.
  Window own = NVW_Table->screens[1].window;
  ASSERT_NE(own, nullptr);
  EXPECT_NE(copy, own);
  EXPECT_FALSE(own->shown);
  EXPECT_TRUE(Displayed(copy));
  EXPECT_EQ(copy->loc.row, 24);
  EXPECT_EQ(copy->image, own->image);
  EXPECT_EQ(copy->attr, 0x30);

  // A second copy is another window; dropping one leaves the other up.
  Window second = Show_ScreenCopy(1, &loc, nullptr, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, copy);
  Drop_Window(&copy);
  EXPECT_EQ(copy, nullptr);
  EXPECT_TRUE(Displayed(second));
  Drop_Window(&second);
  EXPECT_TRUE(WN_DisplayList().empty());
  EXPECT_EQ(NVW_Table->screens[1].window, own);  // the screen keeps its window
  EXPECT_EQ(Con_Transcript(), "");
}

TEST_F(Screens, DropWindowOfUnreadableWindowPrintsAndStillDestroys) {
  Window bad = new KWindow;  // no cells: the kit cannot read its options
  Drop_Window(&bad);
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(Con_Transcript(), "Error: cant get options for window\n\n");
  Window none = nullptr;
  // A null variable and a null address are both accepted. The transcript accumulates, so finding
  // the same single message again shows that these calls printed nothing.
  Drop_Window(&none);
  Drop_Window(nullptr);
  EXPECT_EQ(Con_Transcript(), "Error: cant get options for window\n\n");
}

TEST_F(Screens, DroppingAScreensOwnWindowClearsItsSlot) {
  Win_Loc loc;
  Window w = Show_Screen(2, &loc, nullptr, 0);
  Drop_Window(&w);
  // The slot has to be cleared even though the drop went through the caller's variable; otherwise
  // Screen_Window would hand out the destroyed window.
  EXPECT_EQ(NVW_Table->screens[2].window, nullptr);
  EXPECT_NE(Screen_Window(2, 0), nullptr);  // made afresh
}

TEST_F(Screens, ByNumberRemoveKeepsDestroyAndDropClear) {
  Win_Loc loc;
  Window w = Show_Screen(0, &loc, nullptr, 0);
  // Removing only takes the window off the display, so the next Show_Screen can reuse it.
  // Destroy_Screen and Drop_Screen below also empty the slot.
  Remove_Screen(0);
  EXPECT_FALSE(Displayed(w));
  EXPECT_EQ(NVW_Table->screens[0].window, w);

  Show_Screen(0, &loc, nullptr, 0);
  Destroy_Screen(0);
  EXPECT_EQ(NVW_Table->screens[0].window, nullptr);
  EXPECT_TRUE(WN_DisplayList().empty());

  Show_Screen(2, &loc, nullptr, 0);
  Drop_Screen(2);
  EXPECT_EQ(NVW_Table->screens[2].window, nullptr);
  EXPECT_TRUE(WN_DisplayList().empty());
}

TEST_F(Screens, FreeingTheTableTakesShownWindowsDown) {
  Win_Loc loc;
  Show_Screen(0, &loc, nullptr, 0);
  Show_Screen(1, &loc, nullptr, 0);
  // Both windows are still up here, so freeing must take them off the display list as well, or the
  // list would keep pointers to dead windows.
  NVW_FreeScreens(NVW_Table);
  EXPECT_EQ(NVW_Table, nullptr);
  EXPECT_TRUE(WN_DisplayList().empty());
}

TEST_F(Screens, CorruptedPlaneLeavesTheRestAsCreated) {
  // The plane is damaged before the first Screen_Window call, since a window is built only once
  // and later changes to the plane would not reach it.
  NVW_Screen& s = NVW_Table->screens[0];
  s.char_plane[0] = 0xC1;  // one cell, then garbage
  s.char_plane[1] = 'Q';
  s.char_plane[2] = 0x21;
  s.nc = 3;
  Window w = Screen_Window(0, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->at(0, 0).ch, 'Q');
  EXPECT_EQ(w->at(0, 1).ch, ' ');
  // The attribute plane is unpacked separately, so this cell keeps its attribute 0x1E although its
  // character was never reached and stays blank.
  EXPECT_EQ(w->at(1, 2), (Cell{' ', 0x1E}));
  EXPECT_EQ(Con_Transcript(), "NVW_NEW_un_krumble:Corrupted data format count=1\n");
}

}  // namespace
