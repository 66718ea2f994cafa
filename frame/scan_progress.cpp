/*
 * Puts up a small window naming the drive while a scan runs, and takes it down again. One function
 * does both, chosen by info->open: the opening call leaves a heap record in *info->slot with what
 * must be restored, and the closing call takes it back, restores and frees it. If the notice
 * cannot be made, the slot is left untouched.
 */
#include "frame/scan_progress.h"

#include <new>

#include "platform/bios/bios.h"
#include "platform/bios/video.h"
#include "ui/display.h"

namespace {

// What the notice keeps between its opening and closing call.
struct Notice_State {
  Window previous;
  CursorState cursor;
  Window notice;
};

}  // namespace

void Scan_Progress_Window(Scan_Info* info) {
  if (!info) return;
  if (info->open) {
    auto* state = new (std::nothrow) Notice_State{};
    if (!state) return;
    state->previous = WN_Current();
    // With no window current, the cursor position is what the closing call has to put back, so it
    // is saved just for that case.
    if (!state->previous) state->cursor = Video_GetCursor();
    state->notice = WN_Create(5, 30, static_cast<uint8_t>(Attr_Table[19]));
    if (!state->notice) {
      delete state;
      return;
    }
    WN_Select(state->notice);
    WN_Printf("\n   Collecting Directory Info\n         for Drive %s", info->drive);
    Win_Loc loc = Main_Loc;
    loc.row = 10;
    loc.col = 24;
    Win_Border frame{kBorderSingle,
                     static_cast<uint8_t>(Attr_Table[20]),
                     "",
                     "",
                     static_cast<uint8_t>(Attr_Table[20]),
                     static_cast<uint8_t>(Attr_Table[20])};
    WN_Display(state->notice, &loc, 0, 0, 0, 0, &frame);
    *info->slot = state;
    // The scan reads no keys; bring the notice to the terminal now.
    Bios_Service(0);
    return;
  }
  auto* state = static_cast<Notice_State*>(*info->slot);
  if (!state) return;
  *info->slot = nullptr;
  WN_Destroy(state->notice);
  if (state->previous) {
    WN_Select(state->previous);
    WN_Refresh(state->previous);
  } else {
    WN_Select(nullptr);
    Video_SetCursorPos(state->cursor.row, state->cursor.col);
  }
  delete state;
}
