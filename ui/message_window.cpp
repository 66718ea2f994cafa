#include "ui/message_window.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "kit/keyboard.h"
#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "ui/abort.h"
#include "ui/display.h"
#include "ui/key_lines.h"
#include "ui/screens.h"

namespace {

constexpr int kFrameScreen = 17;
constexpr int kFrameRow = 6, kFrameCol = 2;
constexpr int kTitleRow = 1, kTitleCol = 2, kTitleMax = 73;
constexpr int kAreaRows = 8, kAreaCols = 73;
constexpr int kAreaRow = 9, kAreaCol = 3;
constexpr int kIdleMs = 20;
// The kit formats at most this much at a time.
constexpr size_t kPrintPiece = 1024;

// Row 24 while the window is open: the keys of the work, then of the wait.
Window Keys = nullptr;

void Show_Keys(int screen) {
  Drop_Window(&Keys);
  Win_Loc loc;  // the screen's stored place is written into it
  Win_Border none;
  Keys = Show_ScreenCopy(screen, &loc, &none, 1);
}

// The title is cut to 73 characters, and never covers the frame's right
// line: it starts two columns in, so the inside ends one before the edge.
void Put_Title(Window frame, const char* title) {
  if (!title || frame->rows <= kTitleRow) return;
  int room = std::min(kTitleMax, frame->cols - kTitleCol - 1);
  int len = std::min(static_cast<int>(strlen(title)), room);
  if (len <= 0) return;
  Window current = WN_Current();
  WN_Select(frame);
  uint16_t colours = Attr_Table[15];
  WN_PutText(kTitleRow, kTitleCol, len, title, colours & 0x0F, (colours >> 4) & 0x0F, 0);
  WN_Select(current);
}

void Write_Area(const std::string& text) {
  Window current = WN_Current();
  WN_Select(Message_Area);
  for (size_t at = 0; at < text.size(); at += kPrintPiece)
    WN_Printf("%s", text.substr(at, kPrintPiece).c_str());
  WN_Select(current);
}

// The window off the screen and gone, without the closing line or a key.
void Take_Down(Window saved) {
  Window area = Message_Area;
  Message_Area = nullptr;
  if (area) {
    WN_Remove(area);
    WN_Destroy(area);
  }
  Drop_Window(&Keys);
  Drop_Screen(kFrameScreen);
  WN_Select(saved);
}

}  // namespace

Window Msg_Open(Window* saved, const char* title) {
  if (saved) *saved = WN_Current();
  if (Message_Area) return nullptr;  // one message window at a time
  Window frame = Screen_Window(kFrameScreen, 1);
  if (!frame) return nullptr;
  Put_Title(frame, title);
  Win_Loc loc = Main_Loc;
  loc.row = kFrameRow;
  loc.col = kFrameCol;
  bool shown = frame->shown
                   ? WN_Restore(frame) != 0
                   : WN_Display(frame, &loc, frame->rows, frame->cols, 0, 0, &No_Border) != nullptr;
  Window area =
      shown ? WN_Create(kAreaRows, kAreaCols, static_cast<uint8_t>(Attr_Table[24])) : nullptr;
  loc.row = kAreaRow;
  loc.col = kAreaCol;
  if (area && !WN_Display(area, &loc, kAreaRows, kAreaCols, 0, 0, &No_Border)) {
    WN_Destroy(area);
    area = nullptr;
  }
  if (!area) {
    Drop_Screen(kFrameScreen);
    return nullptr;
  }
  Message_Area = area;
  Show_Keys(kKeysMessageWork);
  return frame;
}

void Msg_Print(const char* format, ...) {
  if (!Message_Area || !format) return;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int n = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (n > 0) {
    text.resize(static_cast<size_t>(n) + 1);
    vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<size_t>(n));
  }
  va_end(again);
  Write_Area(text);
}

void Msg_Close(Window saved) {
  if (!Message_Area) {
    WN_Select(saved);
    return;
  }
  Msg_Print("\nHit Any Key to Continue.\n");
  Show_Keys(kKeysMessageWait);
  PcKey key;
  while (!KB_Poll(Break_KeyFilter, 0, 0, &key, 1)) Bios_Service(kIdleMs);
  if (Break_Flag) Esc_Request = 1;
  Take_Down(saved);
}

Message_Window_Sink::~Message_Window_Sink() {
  if (open_) Take_Down(saved_);
}

bool Message_Window_Sink::Open(const char* title) {
  if (open_) return false;
  Window saved = nullptr;
  if (!Msg_Open(&saved, title)) return false;
  saved_ = saved;
  open_ = true;
  return true;
}

void Message_Window_Sink::Close() {
  if (!open_) return;
  Msg_Close(saved_);
  open_ = false;
}

void Message_Window_Sink::Put(const char* text) {
  if (!text) return;
  if (open_ && Message_Area)
    Msg_Print("%s", text);
  else
    Con_Puts(text);
}
