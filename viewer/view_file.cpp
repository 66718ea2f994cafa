/*
 * Sets up the frame, key and text windows, turns keys into model commands until Esc or a break,
 * and takes the windows down again. Command_Loop hands each command to the View_Model, and Follow
 * repaints only as much as the model's draw kind calls for. Esc_Request carries the wish to leave
 * from View_Key to the loop, and also into an End scan, whose stop function polls the keyboard.
 */
#include "viewer/view_file.h"

#include <cstdio>
#include <cstring>

#include "kit/keyboard.h"
#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "ui/abort.h"
#include "ui/display.h"
#include "ui/help_topics.h"
#include "ui/menu_layer.h"
#include "ui/screens.h"
#include "viewer/view_model.h"

namespace {

constexpr int kFrameScreen = 15;
constexpr int kKeyScreen = 16;
constexpr int kViewAttr = 24;
constexpr int kShownRow = 7, kShownCol = 3, kShownCols = 74;
constexpr int kTitleRow = 1, kTitleCol = 16;
constexpr int kIdleMs = 20;
// The End scan looks at the keyboard on its first page and then every so
// many pages: a look brings the terminal up to date, which costs far more
// than counting one page.
constexpr int kScanPagesPerLook = 64;

uint8_t View_Attr() {
  return static_cast<uint8_t>(Attr_Table[kViewAttr]);
}

void Put_Line(Window view, int row, const std::string& text) {
  const uint8_t attr = View_Attr();
  // The whole row is blanked first, so a shorter line leaves nothing of the longer one before it.
  // Refreshing is left to the caller, so View_Redraw does it once for 15 rows.
  for (int c = 0; c < kViewColumns; ++c) view->at(row, c) = Cell{' ', attr};
  for (size_t c = 0; c < text.size() && c < kViewColumns; ++c)
    view->at(row, static_cast<int>(c)) = Cell{static_cast<uint8_t>(text[c]), attr};
}

// One line in by scrolling: at the top (downward) or at the bottom.
void View_Scroll(Window view, const std::string& text, bool downward) {
  WN_ScrollRect(view, 0, 0, kViewRows - 1, kViewColumns - 1, downward ? -1 : 1, View_Attr());
  Put_Line(view, downward ? 0 : kViewRows - 1, text);
  WN_Refresh(view);
}

void View_Redraw(Window view, const View_Model& model) {
  for (int row = 0; row < kViewRows; ++row) Put_Line(view, row, model.Shown(row));
  WN_Refresh(view);
}

void Follow(Window view, const View_Model& model) {
  switch (model.Last_Draw()) {
    case kDrawRedraw:
      View_Redraw(view, model);
      break;
    case kDrawScrollDown:
      View_Scroll(view, model.Shown(0), true);
      break;
    case kDrawScrollUp:
      View_Scroll(view, model.Shown(kViewRows - 1), false);
      break;
    case kDrawShift:
      // The window already holds all 132 columns, so a shift rewrites no cell: 58 plus the 74
      // shown columns reaches the right edge.
      WN_SetView(view, 0, model.Shift());
      break;
    case kDrawNone:
      break;
  }
}

void Command_Loop(View_Model& model, Window view) {
  int pages = 0;
  auto stop = [&pages] {
    // Polls on calls 0, 64, 128 and so on. The returned command is dropped; only Esc_Request ends
    // the scan.
    if (pages++ % kScanPagesPerLook == 0) View_Key(0);
    return Esc_Request != 0;
  };
  auto command = kViewHome;
  for (;;) {
    pages = 0;
    int bells = model.Bells();
    int result = model.Command(command, stop);
    if (result != kPageMore && result != kPageAtHome && result != kPageAtEnd) {
      Con_Printf("VIEW_FILE-ERROR error code %d\n\n\a\a\a", result);
      return;
    }
    Follow(view, model);
    for (; bells < model.Bells(); ++bells) KB_Beep();
    command = static_cast<View_Command>(View_Key(1));
    if (Esc_Request) {
      // Esc only closes the viewer and is used up here; after a break the request stays set for
      // the callers.
      if (!Break_Flag) Esc_Request = 0;
      return;
    }
  }
}

// Undoes what CFS_View_File set up.
void Take_Down(Window view, Window before) {
  if (view) {
    WN_Remove(view);
    WN_Destroy(view);
  }
  Drop_Screen(kKeyScreen);
  Drop_Screen(kFrameScreen);
  WN_Select(before);
}

}  // namespace

int View_Key(int wait) {
  for (;;) {
    PcKey key;
    int got = KB_Poll(Break_KeyFilter, 0, 0, &key, 1);
    if (Break_Flag) {
      Esc_Request = 1;
      return kViewEsc;
    }
    if (got) {
      // Scan code in the high byte, character in the low one: the up arrow is 0x4800, while a
      // keypad 8 typed as a digit is 0x4838 and falls to the default.
      switch ((key.scan << 8) | key.ch) {
        case 0x011B:
          Esc_Request = 1;
          return kViewEsc;
        case 0x3B00: {
          Scoped_Help_Topic topic("viewwindow");
          Show_Help();
          break;
        }
        case 0x4700:
          return kViewHome;
        case 0x4800:
          return kViewUp;
        case 0x4900:
          return kViewPgUp;
        case 0x4B00:
          return kViewLeft;
        case 0x4D00:
          return kViewRight;
        case 0x4F00:
          return kViewEnd;
        case 0x5000:
          return kViewDown;
        case 0x5100:
          return kViewPgDn;
        default:
          break;
      }
    }
    if (!wait) return kViewNoKey;
    // Idles only when no key came, so keys already waiting are taken without a delay.
    if (!got) Bios_Service(kIdleMs);
  }
}

int CFS_View_File(const char* title, CFS_Container* container, const CFS_File_Entry* entry) {
  FILE* stream = CFS_Container_Stream(container);
  if (!stream || !entry) {
    Esc_Request |= 2;
    return -1;
  }
  Window before = WN_Current();
  Window view = WN_Create(kViewRows, kViewColumns, View_Attr());
  Win_Loc loc = Main_Loc;
  Window frame = view ? Show_Screen(kFrameScreen, &loc, &No_Border, 1) : nullptr;
  if (frame) {
    WN_Select(frame);
    const uint8_t attr = View_Attr();
    WN_PutText(kTitleRow, kTitleCol, kViewTitleRoom, title ? title : "", attr & 0x0F, attr >> 4, 0);
    WN_Refresh(frame);
  }
  loc = Main_Loc;
  Window keys = frame ? Show_Screen(kKeyScreen, &loc, &No_Border, 1) : nullptr;
  Win_Loc at = Main_Loc;
  at.row = kShownRow;
  at.col = kShownCol;
  // keys is null when any earlier step failed, since each was tried only after the one before it
  // succeeded.
  if (!keys || !WN_Display(view, &at, kViewRows, kShownCols, 0, 0, &No_Border)) {
    Take_Down(view, before);
    Esc_Request |= 2;
    return -3;
  }
  int64_t content = ftello(stream);
  {
    // The inner scope ends the model, which releases the state table, before the windows are taken
    // down.
    View_Model model(container, content, *entry);
    if (content >= 0 && model.Ready()) Command_Loop(model, view);
  }
  Take_Down(view, before);
  return 0;
}
