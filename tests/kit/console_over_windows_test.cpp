// Console text written while windows are up stays on the screen until the
// user has pressed a key, whatever the kit redraws meanwhile.
#include <gtest/gtest.h>

#include <string>

#include "kit/keyboard.h"
#include "kit/window.h"
#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "platform/bios/video.h"
#include "tests/support/headless_machine.h"
#include "tests/support/screen_text.h"

namespace {

constexpr const char* kMessage = "Error Opening: C:\\X.CLF";

// A full-screen window of shading, as the main menu's, and the screen composed.
Window Backdrop() {
  Window w = WN_Create(25, 80, 0x19);
  for (Cell& c : w->image) c.ch = 0xB0;
  Win_Loc loc;
  WN_Display(w, &loc, 0, 0, 0, 0, nullptr);
  Kit_Compose();
  return w;
}

void Print_Message_At_Top() {
  Video_SetCursorPos(0, 0);
  Con_Printf("%s\n", kMessage);
}

TEST(ConsoleOverWindows, RedrawsBeforeAKeyKeepTheText) {
  HeadlessMachine m;
  Window back = Backdrop();
  Print_Message_At_Top();
  Window menu = WN_Create(3, 20, 0x17);
  struct Step {
    const char* what;
    void (*redraw)(Window back, Window menu);
  } steps[] = {
      {"the unchanged window redrawn", [](Window b, Window) { WN_Refresh(b); }},
      {"the unchanged window raised", [](Window b, Window) { WN_Restore(b); }},
      {"a window shown over the text",
       [](Window, Window w) {
         Win_Loc loc;
         WN_Display(w, &loc, 0, 0, 0, 0, nullptr);
       }},
      {"the terminal brought up to date", [](Window, Window) { Bios_Service(0); }},
  };
  for (const Step& s : steps) {
    s.redraw(back, menu);
    Kit_Compose();
    EXPECT_EQ(Screen_Text(0, 0, 23), kMessage) << s.what << "\n" << Screen_Dump();
  }
  WN_Destroy(menu);
  WN_Destroy(back);
}

TEST(ConsoleOverWindows, AfterAKeyWindowsDrawOverTheTextAndTheDesktopKeepsIt) {
  HeadlessMachine m;
  Window back = Backdrop();
  Print_Message_At_Top();
  m.term.type("x");
  PcKey key = KB_Wait(nullptr, 0, 0);
  EXPECT_EQ(key.ch, 'x');
  EXPECT_FALSE(Con_HasKept());
  // The text stays until something draws over it.
  EXPECT_EQ(Screen_Text(0, 0, 23), kMessage);
  WN_Refresh(back);
  Kit_Compose();
  EXPECT_EQ(Screen_Text(0, 0, 23), std::string(23, '\xB0')) << Screen_Dump();
  // Where no window lies, the text is still there.
  WN_Remove(back);
  Kit_Compose();
  EXPECT_EQ(Screen_Text(0, 0, 23), kMessage) << Screen_Dump();
  WN_Destroy(back);
}

TEST(ConsoleOverWindows, KeptTextScrollsWithTheScreen) {
  HeadlessMachine m;
  Window back = Backdrop();
  Video_SetCursorPos(24, 0);
  Con_Printf("first\nsecond");
  WN_Refresh(back);
  Kit_Compose();
  EXPECT_EQ(Screen_Text(23, 0, 5), "first") << Screen_Dump();
  EXPECT_EQ(Screen_Text(24, 0, 6), "second");
  EXPECT_EQ(Screen_Text(22, 0, 5), std::string(5, '\xB0'));
  WN_Destroy(back);
}

}  // namespace
