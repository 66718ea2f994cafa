#include "tree/tree_notice.h"

#include "kit/keyboard.h"
#include "kit/window.h"
#include "ui/display.h"

namespace {

// A framed notice in the notice colours over whatever is shown, until a key.
void Say(const char* drive, const char* why) {
  Window before = WN_Current();
  Window w = WN_Create(4, 62, static_cast<uint8_t>(Attr_Table[19]));
  if (!w) return;
  WN_Select(w);
  WN_Printf("\n  Drive %s cannot be shown: %s.\n  Hit Any Key to Continue.", drive, why);
  Win_Loc loc = Main_Loc;
  loc.row = 10;
  loc.col = 9;
  uint8_t edge = static_cast<uint8_t>(Attr_Table[20]);
  Win_Border frame{kBorderSingle, edge, "", "", edge, edge};
  if (WN_Display(w, &loc, 0, 0, 0, 0, &frame)) KB_Wait(Key_Filter, 0, 0);
  WN_Destroy(w);
  WN_Select(before);
}

}  // namespace

bool DT_PrepareOrSay(DT_Drive* drive) {
  if (!drive) return false;
  if (DT_Prepare(drive)) return true;
  // Without the tree window code nothing was meant to be shown.
  if (drive->root && !DT_Build_Window) return false;
  Say(drive->name, drive->root ? "its tree window cannot be made" : "it cannot be read");
  return false;
}
