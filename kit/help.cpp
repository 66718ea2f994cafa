/*
 * Shows one topic of a help file in a framed window and scrolls it until the user leaves. HL_Show
 * has ReadTopic load and check the whole file, sizes the window to the topic, then alternates
 * between Draw and waiting for a key. The page points into the local Help_Doc, which therefore has
 * to live as long as the window is shown.
 */
#include "kit/help.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/help_file.h"
#include "kit/keyboard.h"
#include "platform/dos/dos_stream.h"

namespace {

constexpr int kTextRows = 19;
constexpr int kTextCols = 74;

// The scan code alone is not enough: a key that gives an ordinary character may share it and must
// not scroll.
bool Grey(PcKey k, uint8_t scan) {
  return Is_Extended(k.ch) && k.scan == scan;
}

// The help file through the DOS layer, which never follows a host link.
bool ReadTopic(const char* help_file, const char* topic, Help_Doc* doc, const Help_Page** page) {
  FILE* f = Dos_FOpen(help_file, "rb");
  if (!f) return false;
  std::string data;
  char buf[4096];
  size_t n;
  // Reading stops once the limit is passed, at most one buffer beyond it; Help_ParseText then
  // refuses the size.
  while (data.size() <= kHelpMaxFile && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
    data.append(buf, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed || Help_ParseText(data.data(), data.size(), doc) != kHelpOk) return false;
  *page = Help_FindTopic(*doc, topic);
  return *page != nullptr;
}

void Draw(Window w, const std::vector<std::string>& lines, int top, uint8_t attr) {
  WN_Clear(w, attr);
  for (int r = 0; r < w->rows; ++r) {
    int i = top + r;
    if (i >= static_cast<int>(lines.size())) break;
    const std::string& line = lines[i];
    // Column 0 stays blank as a margin, so the text has one column less than the window and c + 1
    // stays inside the row.
    for (int c = 0; c < w->cols - 1 && c < static_cast<int>(line.size()); ++c)
      w->at(r, c + 1) = Cell{static_cast<uint8_t>(line[c]), attr};
  }
  WN_Refresh(w);
}

}  // namespace

int HL_Show(const char* help_file, const char* topic, const Win_Loc* loc, void* /*state*/,
            int /*option*/) {
  Help_Doc doc;
  const Help_Page* page = nullptr;
  if (!help_file || !topic || !ReadTopic(help_file, topic, &doc, &page)) {
    KT_SetError(kErrNotFound);
    return 0;
  }
  const std::vector<std::string>& lines = page->lines;
  // An empty topic still gets one row. A topic of 30 lines gets 19 rows and a last_top of 11; one
  // of 5 lines gets 5 rows and cannot scroll.
  int rows = std::clamp(static_cast<int>(lines.size()), 1, kTextRows);
  Window w = WN_Create(rows, kTextCols, doc.text_attr);
  if (!w) return 0;
  Win_Loc where;
  if (loc) {
    where = *loc;
  } else {
    where.row = static_cast<int16_t>(2 + (kTextRows - rows) / 2);
    where.col = 3;
  }
  std::string title = page->title.empty() ? std::string("Help: ") + topic : page->title;
  Win_Border frame{kBorderDouble | kTitleTopCentre | kTitleBottomCentre,
                   doc.frame_attr,
                   " " + title + " ",
                   lines.size() > static_cast<size_t>(rows)
                       ? " \x18\x19 PgUp PgDn  Scroll    Esc  Return "
                       : " Esc  Return ",
                   doc.title_attr,
                   doc.frame_attr};
  // Taken before the new window is displayed, so that the caller's window can be selected again at
  // the end.
  Window previous = WN_Current();
  if (!WN_Display(w, &where, 0, 0, 0, 0, &frame)) {
    WN_Destroy(w);
    return 0;
  }
  int top = 0;
  int last_top = std::max(0, static_cast<int>(lines.size()) - rows);
  for (;;) {
    Draw(w, lines, top, doc.text_attr);
    PcKey k = KB_Wait(Key_Filter, 0, 0);
    if (k.ch == 0x1B || k.ch == 0x0D || Grey(k, 0x44)) break;
    // Each move is held between 0 and last_top: with 30 lines, a page down from the top goes to
    // 11, not 19, and the last page stays full.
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
