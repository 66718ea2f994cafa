/*
 * Runs the file list as a menu in which the user picks one file or marks several, and returns the
 * choice as an array of pointers to the list's entries. The list's window must have been built
 * first, because a pick is matched through the row and column stored in each entry. Marks are
 * counted in the shared Mark_State, which the strip step reads to keep the path line current.
 */
#include <new>

#include "kit/keyboard.h"
#include "tree/file_list.h"
#include "tree/file_list_strip.h"
#include "ui/grid_reader.h"
#include "ui/help_topics.h"
#include "ui/key_lines.h"
#include "ui/menu_layer.h"

namespace {

constexpr int kActChoose = 0x10;
constexpr int kActMark = 0x1000;
constexpr uint8_t kEnter = 0x0D, kEnterScan = 0x1C, kPadEnterScan = 0xE0;
constexpr uint8_t kF10Scan = 0x44;

// The run in progress: the before-key step rewrites the strip from it.
struct Strip_State {
  FNode* list;
  int shown_class;
};

void StripStep(Menu, Window strip, int, int, void* context) {
  auto* state = static_cast<Strip_State*>(context);
  int marked = Mark_State.marked;
  int kind = FT_ClassOf(marked, state->list->count);
  // Redraw only when the class changes: going from two marks to three in a list of five leaves the
  // text as it is.
  if (kind == state->shown_class) return;
  state->shown_class = kind;
  FT_WriteStrip(strip, FT_StripText(state->list, marked, strip->cols));
}

// Enter marks and F10 ends the selection while several files may be chosen.
void MarkingKeys(Menu m, bool on) {
  // These bindings are stored in the menu itself, so a run that switches them on must switch them
  // off again before it ends.
  int enter = on ? kActMark : kActChoose;
  mnkey(m, 0, 0, kEnter, kEnterScan, enter, 0);
  mnkey(m, 0, 0, kEnter, kPadEnterScan, enter, 0);
  mnkey(m, 0, 0, 0x00, kF10Scan, kActChoose, on ? 0 : 2);
}

int CountMarked(const FNode* list) {
  int n = 0;
  for (const FT_Entry* e = list->first; e; e = e->next) n += e->marked ? 1 : 0;
  return n;
}

}  // namespace

Sel_List* FT_RunList(FNode* list, Window strip, const Win_Loc* list_loc, const Win_Loc* strip_loc,
                     int view_rows, int view_cols, const Win_Border* border, uint16_t mark,
                     int limit, int flags, int read_options) {
  if (!list || !strip || !list->window) {
    KT_SetError(kErrBadWindow);
    return nullptr;
  }
  Menu m = list->window;
  bool single = flags & kFT_Single;
  Mark_Begin(m, list, Mark_Ops_For<FNode, FT_Entry>(), mark, limit);
  // Kept marks are counted from the entries so that the shared count agrees with them; otherwise
  // the old marks are cleared.
  if (flags & kFT_KeepMarks)
    Mark_State.marked = CountMarked(list);
  else
    List_MarkAll(m, false);

  int code = kErrBadWindow;
  int row = -1, col = -1;
  uint8_t ch = 0, scan = 0;
  {
    Scoped_Help_Topic topic(single ? "singfiletree" : "multfiletree");
    Key_Line key_line(single ? kKeysFileList : kKeysFileMarks);
    Scoped_Key_Filter filter(Help_KeyFilter);
    if (!single) MarkingKeys(m, true);
    Win_Loc sloc = *strip_loc;
    if (!strip->shown) WN_Display(strip, &sloc, 1, strip->cols, 0, 0, nullptr);
    // A list that is already on screen is as good as one just displayed, so that error does not
    // stop the run.
    if (mnvdisp(m, list_loc, view_rows, view_cols, 0, 0, border) ||
        KT_Error() == kErrAlreadyShown) {
      // No class has the value -1, so the first step writes the strip whatever is marked.
      Strip_State state{list, -1};
      code = MN_ReadGrid(m, strip, 2, 4, read_options, kGridMarking, StripStep, &row, &col, &ch,
                         &scan, &state);
    }
    if (!single) MarkingKeys(m, false);
  }

  int count = 0;
  FT_Entry* chosen = nullptr;
  if (single) {
    // Only a choice on a file counts, never one on the header.
    int item = MN_FindItem(m, row, col);
    // Row and column were stored by FT_BuildWindow; the header matches no entry, and item > 0
    // rules it out as well.
    for (FT_Entry* e = list->first; e && item > 0; e = e->next)
      if (e->row == row && e->col == col) chosen = e;
    if (ch == kEnter && chosen) {
      // A single choice replaces earlier marks: the count starts from zero and the chosen item
      // alone is marked.
      Mark_State.marked = 0;
      List_Mark(m, item);
      count = 1;
    }
  } else if (code > 0 && code == Mark_State.marked) {
    // Marks count as a choice only if the reader's code equals their number; any other code leaves
    // count at 0 and the result null.
    count = CountMarked(list);
  }
  if (count <= 0) return nullptr;

  Sel_List* sel = new (std::nothrow) Sel_List{};
  FT_Entry** files = new (std::nothrow) FT_Entry*[count];
  if (!sel || !files) {
    delete sel;
    delete[] files;
    return nullptr;
  }
  int n = 0;
  // The array borrows the list's entries, so it must not be used after the list is freed unless
  // the entries are copied first.
  if (chosen) files[n++] = chosen;
  for (FT_Entry* e = list->first; !chosen && e && n < count; e = e->next)
    if (e->marked) files[n++] = e;
  sel->dir = list->dir;
  sel->files = files;
  sel->count = static_cast<int16_t>(n);
  return sel;
}
