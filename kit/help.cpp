#include "kit/help.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kit/help_file.h"
#include "kit/keyboard.h"
#include "platform/bios/video.h"
#include "platform/dos/dos_stream.h"

namespace {

constexpr int kTextRows = 19;
constexpr int kTextCols = 74;

bool Grey(PcKey k, uint8_t scan) { return (k.ch == 0x00 || k.ch == 0xE0) && k.scan == scan; }

void Draw(Window w, const std::vector<std::string>& lines, int top, uint8_t attr) {
  WN_Clear(w, attr);
  for (int r = 0; r < w->rows; ++r) {
    int i = top + r;
    if (i >= static_cast<int>(lines.size())) break;
    const std::string& line = lines[i];
    for (int c = 0; c < w->cols - 1 && c < static_cast<int>(line.size()); ++c)
      w->at(r, c + 1) = Cell{static_cast<uint8_t>(line[c]), attr};
  }
  WN_Refresh(w);
}

}  // namespace

int HL_Show(const char* help_file, const char* topic, const Win_Loc* loc, void* state,
            int option) {
  std::string host;
  std::vector<std::string> lines;
  if (!help_file || !topic || !Dos_ToHostPath(help_file, &host) ||
      !Help_ReadTopic(host.c_str(), topic, &lines)) {
    KT_SetError(kErrNotFound);
    return 0;
  }
  bool colour = Video_IsColor() != 0;
  uint8_t text_attr = colour ? 0x1F : 0x07;
  uint8_t frame_attr = colour ? 0x1E : 0x0F;
  int rows = std::clamp(static_cast<int>(lines.size()), 1, kTextRows);
  Window w = WN_Create(rows, kTextCols, text_attr);
  if (!w) return 0;
  Win_Loc where;
  if (loc) {
    where = *loc;
  } else {
    where.row = static_cast<int16_t>(2 + (kTextRows - rows) / 2);
    where.col = 3;
  }
  Win_Border frame{kBorderDouble | kTitleTopCentre | kTitleBottomCentre,
                   frame_attr,
                   std::string(" Help: ") + topic + " ",
                   lines.size() > static_cast<size_t>(rows)
                       ? " \x18\x19 PgUp PgDn  Scroll    Esc  Return "
                       : " Esc  Return ",
                   frame_attr,
                   frame_attr};
  Window previous = WN_Current();
  if (!WN_Display(w, &where, 0, 0, 0, 0, &frame)) {
    WN_Destroy(w);
    return 0;
  }
  int top = 0;
  int last_top = std::max(0, static_cast<int>(lines.size()) - rows);
  for (;;) {
    Draw(w, lines, top, text_attr);
    PcKey k = KB_Wait(Key_Filter, 0, 0);
    if (k.ch == 0x1B || k.ch == 0x0D || Grey(k, 0x44)) break;
    if (Grey(k, 0x48)) top = std::max(0, top - 1);
    if (Grey(k, 0x50)) top = std::min(last_top, top + 1);
    if (Grey(k, 0x49)) top = std::max(0, top - rows);
    if (Grey(k, 0x51)) top = std::min(last_top, top + rows);
    if (Grey(k, 0x47)) top = 0;
    if (Grey(k, 0x4F)) top = last_top;
  }
  WN_Destroy(w);
  WN_Select(previous);
  return 1;
}
