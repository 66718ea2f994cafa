/*
 * Runs the stand-alone chooser: title and frame are shown, the user walks the drive's tree, and
 * with Opt_FT the files of the chosen directory are marked next. The file list lives in the
 * caller's *pFNode, so a later call for the same directory can reuse it with its window. After the
 * tree stage, the normal exits go through one helper that destroys the strip, hides the title and
 * selects the earlier window again.
 */
#include "platform/bios/console.h"
#include "platform/term/program_exit.h"
#include "tree/shared_windows.h"
#include "tree/tree_notice.h"
#include "tree/tree_paths.h"
#include "tree/tree_window.h"
#include "ui/display.h"
#include "ui/grid_reader.h"

namespace {

void Hide(Window w) {
  if (w && w->shown) WN_Remove(w);
}

// The file stage: the chosen directory's list (kept in *pFNode between
// calls) and the marking of its files. False when the list could not be
// read or shown.
bool FileStage(DT_Node* dir, FNode** pFNode, Window strip, const Win_Loc* view,
               const Win_Loc* strip_loc, int flags, int limit, int columns, Sel_List** out) {
  FNode* list = *pFNode;
  // A kept list is reused only if it was read from this very node on disk; a container's list or
  // another directory's is freed and replaced.
  if (!list || list->in_container || list->dir != dir) {
    FT_FreeList(list);
    list = FT_ReadDir(dir, columns, nullptr);
    if (list) FT_SortList(list);
    *pFNode = list;
  }
  if (!list) return false;
  if (!list->window &&
      FT_BuildWindow(list, kFT_ViewRows, Tree_Attrs[kTA_Normal], Tree_Attrs[kTA_Highlight],
                     Tree_Attrs[kTA_Attribute], Tree_Attrs[kTA_Lines]) != 0) {
    // The caller's pointer is cleared along with the list, otherwise the next call would test a
    // freed one.
    FT_FreeList(list);
    *pFNode = nullptr;
    return false;
  }
  // A limit below 1 stands for all files, so it becomes the size of the list.
  if (limit < 1) limit = list->count;
  bool single = flags & kFT_Single;
  int slot = single ? kSingleFrameSlot : kMultiFrameSlot;
  Show_Shared_Window(Tree_Windows[slot], single ? kSingleFrameScreen : kMultiFrameScreen);
  Win_Border none;
  *out = FT_RunList(list, strip, view, strip_loc, kTreeViewRows, kTreeViewCols, &none,
                    Tree_Attrs[kTA_Mark], limit, flags, kGridReadOptions);
  Hide(strip);
  Hide(Tree_Windows[slot]);
  if (list->window) Hide(list->window->win);
  return true;
}

}  // namespace

Sel_List* DirTreeWin(const char* title, const char* prompt, DT_Drive* drive, int Opt_FT,
                     FNode** pFNode, int flags, int limit, int columns) {
  Window before = WN_Current();
  DT_WriteTitles(title, prompt);
  Show_Shared_Window(Tree_Windows[kTitleSlot], kTitleScreen);
  Show_Shared_Window(Tree_Windows[kTreeFrameSlot], kTreeFrameScreen);
  Window strip = WN_Create(1, kTreeViewCols, static_cast<uint8_t>(Tree_Attrs[kTA_Highlight]));
  auto finish = [&](Sel_List* sel) {
    WN_Destroy(strip);
    Hide(Tree_Windows[kTitleSlot]);
    WN_Select(before);
    return sel;
  };
  if (!drive) drive = DT_DriveOf(Cur_Path[0]);
  // A drive that still has no window after this makes the tree run return null, which ends the
  // call like a cancelled choice.
  if (drive && !drive->window) DT_PrepareOrSay(drive);

  Win_Loc view{Is_Color, 0, kTreeViewRow, kTreeViewCol};
  Win_Loc strip_loc{Is_Color, 0, kStripRow, kStripCol};
  Win_Border none;
  DT_Node* node = nullptr;
  if (drive && strip)
    node = DT_RunTree(drive, strip, &view, &strip_loc, kTreeViewRows, kTreeViewCols, &none,
                      Tree_Attrs[kTA_HomeMark], kGridReadOptions);
  if (drive) Hide(drive->window);
  Hide(strip);
  Hide(Tree_Windows[kTreeFrameSlot]);
  if (!node) return finish(nullptr);

  Sel_List* sel = nullptr;
  if (Opt_FT) {
    // A missing list pointer is a mistake in the calling code and not a user error, so the program
    // reports it and exits.
    if (!pFNode) {
      Con_Printf("A NULL **pFNode passed to DirTreeWin w/ Opt_FT\n");
      WN_Destroy(strip);
      Prog_Exit(1);
    }
    // The record made here points at entries owned by the list in *pFNode. That list must outlive
    // it, and the record is to be freed with Sel_Release, since CFS_FreeSel would delete the
    // list's own entries.
    if (!FileStage(node, pFNode, strip, &view, &strip_loc, flags, limit, columns, &sel))
      return finish(nullptr);
  }
  // With Opt_FT zero no file stage ran, so the record carries the directory alone and its files
  // stay null.
  if (!sel) sel = Sel_New(node);
  return finish(sel);
}
