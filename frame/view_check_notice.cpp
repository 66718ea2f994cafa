/*
 * Shows the progress of a container check and lets the user stop it. A Check_Notice_Scope installs
 * Watch in CFS_Check_Watch for its lifetime; a call to Watch draws the percentage, looks at the
 * keyboard and returns false to stop the check. The state sits in the single g_notice, so two
 * scopes must not overlap.
 */
#include "frame/view_check_notice.h"

#include <cstdio>

#include "container/container_check.h"
#include "kit/keyboard.h"
#include "ui/abort.h"
#include "ui/display.h"

namespace {

// The notice's window and the one current before it, between the calls.
struct Notice {
  Window window = nullptr;
  Window before = nullptr;
  bool stopped = false;
};
Notice g_notice;

void Close() {
  if (!g_notice.window) return;
  WN_Destroy(g_notice.window);
  g_notice.window = nullptr;
  WN_Select(g_notice.before);
  if (g_notice.before) WN_Refresh(g_notice.before);
}

// In the style of the drive scan's notice.
void Open() {
  g_notice.before = WN_Current();
  g_notice.window = WN_Create(5, 30, static_cast<uint8_t>(Attr_Table[19]));
  if (!g_notice.window) return;
  Win_Loc loc = Main_Loc;
  loc.row = 10;
  loc.col = 24;
  const auto frame_attr = static_cast<uint8_t>(Attr_Table[20]);
  Win_Border frame{kBorderSingle, frame_attr, "", " Esc Stop ", frame_attr, frame_attr};
  frame.type |= kTitleBottomCentre;
  WN_Display(g_notice.window, &loc, 0, 0, 0, 0, &frame);
}

bool Watch(int64_t done, int64_t total) {
  // A negative count takes the window down. The stopped flag is left alone, so Stopped still gives
  // the answer afterwards.
  if (done < 0) {
    Close();
    return true;
  }
  if (total <= kCheckNoticeBytes) return true;
  if (!g_notice.window) Open();
  if (g_notice.window) {
    char line[32];
    // 50000000 of 200000000 bytes shows as 25% of 200 MB.
    std::snprintf(line, sizeof line, "  %3d%% of %lld MB  ",
                  static_cast<int>(done * 100 / (total > 0 ? total : 1)),
                  static_cast<long long>(total / 1000000));
    WN_Select(g_notice.window);
    WN_PutText(1, 3, 0, "Checking the Container", -1, -1, 0);
    // Blanks go first, so that a shorter line leaves nothing of the last one.
    WN_PutText(3, 3, 24, "                        ", -1, -1, 0);
    WN_PutText(3, 3, 0, line, -1, -1, 0);
    WN_Refresh(g_notice.window);
  }
  // The look at the keyboard also brings the notice to the terminal.
  PcKey key;
  bool got = KB_Poll(Break_KeyFilter, 0, 0, &key, 1) != 0;
  // Both codes must match, because Ctrl-[ also gives 1Bh but with another scan code.
  g_notice.stopped = Break_Flag || (got && key.ch == 0x1B && key.scan == 0x01);
  return !g_notice.stopped;
}

}  // namespace

Check_Notice_Scope::Check_Notice_Scope() {
  g_notice.stopped = false;
  CFS_Check_Watch = Watch;
}

bool Check_Notice_Scope::Stopped() const {
  return g_notice.stopped;
}

Check_Notice_Scope::~Check_Notice_Scope() {
  CFS_Check_Watch = nullptr;
  Close();
}
