/*
 * Runs an interactive choice of a directory or files as nested stages that share their state
 * through g_sel. Begin resets that state, the drive menu picks a drive, TreeStage walks its tree,
 * and in file modes FileStage lists the chosen directory. kAgain sends control back one stage,
 * while kDone ends the selection whether or not something was chosen. Finish then restores the
 * earlier window, changes to Home_Path and hands over the result.
 */
#include "tree/selection.h"

#include <cstring>
#include <new>

#include "platform/dos/dos_path.h"
#include "tree/dir_tree.h"
#include "tree/drive_menu.h"
#include "tree/file_list.h"
#include "tree/selection_stages.h"
#include "tree/shared_windows.h"
#include "tree/tree_notice.h"
#include "tree/tree_paths.h"
#include "tree/tree_window.h"
#include "ui/display.h"
#include "ui/grid_reader.h"

namespace {

// One selection at a time.
struct Selection {
  int mode = 0;
  char* path = nullptr;
  Sel_List* result = nullptr;
  bool chosen_dir = false;
  bool chosen_files = false;
  const char* suffix = nullptr;
  bool drive_menu = true;  // the tree's Esc goes back to it
  const char* list_title = nullptr;
  const char* list_prompt = nullptr;
  const char* tree_title = nullptr;
  const char* tree_prompt = nullptr;
};
Selection g_sel;

enum Answer { kDone, kAgain };

// Takes ownership of sel and frees the result held before, entries included, so sel->files must
// already hold private copies or be null.
void SetResult(Sel_List* sel) {
  CFS_FreeSel(g_sel.result);
  g_sel.result = sel;
}

void WritePath(DT_Node* node) {
  if (!g_sel.path) return;
  char path[kPathSize];
  // Built in a local buffer first, so a failed DT_makepath leaves the caller's path as it was.
  if (DT_makepath(node, path)) std::memcpy(g_sel.path, path, std::strlen(path) + 1);
}

// The chosen entries become the result's own copies, chained in array order.
bool CopyEntries(Sel_List* sel) {
  FT_Entry* prev = nullptr;
  for (int i = 0; i < sel->count; ++i) {
    FT_Entry* copy = new (std::nothrow) FT_Entry(*sel->files[i]);
    if (!copy) {
      // Release the copies made so far; the rest still belong to the list.
      for (int k = 0; k < i; ++k) delete sel->files[k];
      // The first i slots now dangle, so the caller may release only the array and the record, not
      // the entries.
      return false;
    }
    // The copied link still points into the list, which is freed later; clearing it also ends the
    // chain at the last copy.
    copy->next = nullptr;
    if (prev) prev->next = copy;
    sel->files[i] = copy;
    prev = copy;
  }
  return true;
}

// Answers kAgain when the tree is wanted again.
Answer FileStage(DT_Node* node, Window strip) {
  FNode* list = FT_ReadDir(node, List_Columns, g_sel.suffix);
  if (!list) return kDone;
  FT_SortList(list);
  if (Sel_BuildList(list) != 0) {
    FT_FreeList(list);
    return kDone;
  }
  bool single = g_sel.mode == kSelOneFile;
  // For a list with count 40, mode -1 gives limit 40, mode 5 gives 5 and mode 1 gives 1.
  int limit = g_sel.mode < 0 ? list->count : g_sel.mode;
  Sel_List* sel =
      Sel_RunList(list, strip, g_sel.list_title, g_sel.list_prompt,
                  single ? kSingleFrameSlot : kMultiFrameSlot, limit, single ? kFT_Single : 0);
  // The entries must be copied before FT_FreeList, because the run's result points at the list's
  // own.
  if (sel && sel->count > 0 && CopyEntries(sel)) {
    WritePath(node);
    SetResult(sel);
    g_sel.chosen_files = true;
    FT_FreeList(list);
    return kDone;
  }
  // Reached after an empty choice or a failed copy; in both cases the entries still belong to the
  // list.
  Sel_Release(sel);
  FT_FreeList(list);
  return kAgain;
}

// Answers kAgain when the drive menu is wanted again.
Answer TreeStage(DT_Drive* drive) {
  Window strip = Sel_NewStrip();
  Show_Shared_Window(Tree_Windows[kTitleSlot], kTitleScreen);
  Answer answer = kDone;
  Win_Border none;
  int frame = Sel_TreeFrameSlot(g_sel.drive_menu);
  for (;;) {
    Sel_ShowTreeFrames(g_sel.tree_title, g_sel.tree_prompt, frame);
    DT_Node* node = DT_RunTree(drive, strip, &kViewLoc, &kStripLoc, kTreeViewRows, kTreeViewCols,
                               &none, Tree_Attrs[kTA_HomeMark], kGridReadOptions,
                               g_sel.drive_menu ? kKeysDriveTree : kKeysTreeBack);
    // The tree window is hidden, not destroyed, so the next pass can show it again after the file
    // list.
    if (Menu tree = DT_TreeMenu(drive)) Sel_Hide(tree->win);
    Sel_Hide(strip);
    Sel_Hide(Tree_Windows[frame]);
    if (!node) {
      answer = kAgain;
      break;
    }
    if (g_sel.mode == kSelDirectory) {
      Sel_List* sel = Sel_New(node);
      if (!sel) {
        answer = kAgain;
        break;
      }
      SetResult(sel);
      WritePath(node);
      g_sel.chosen_dir = true;
      break;
    }
    // On kAgain the loop shows the tree again with its own titles, since the file stage has
    // overwritten them.
    if (FileStage(node, strip) == kDone) break;
  }
  Sel_Hide(Tree_Windows[kTitleSlot]);
  WN_Destroy(strip);
  return answer;
}

void Begin(char* path, const char* list_title, const char* list_prompt, const char* tree_title,
           const char* tree_prompt, int mode, const char* suffix) {
  // Drops any old result pointer without freeing it, which relies on Finish having cleared it.
  g_sel = Selection{};
  g_sel.mode = mode;
  g_sel.path = path;
  g_sel.suffix = suffix;
  g_sel.list_title = list_title;
  g_sel.list_prompt = list_prompt;
  g_sel.tree_title = tree_title;
  g_sel.tree_prompt = tree_prompt;
}

int Finish(Window before, Sel_List** result) {
  WN_Select(before);
  DT_ChangeDir(Home_Path);
  DT_DropWindows();
  // *result must be null or a valid Sel_List on entry, because it is released before being
  // replaced.
  if (result) {
    CFS_FreeSel(*result);
    *result = g_sel.result;
  } else {
    CFS_FreeSel(g_sel.result);
  }
  g_sel.result = nullptr;
  return g_sel.mode == kSelDirectory ? g_sel.chosen_dir : g_sel.chosen_files;
}

}  // namespace

int CFS_SelectFiles(int row, int col, const char* help, char* path, const char* list_title,
                    const char* list_prompt, const char* tree_title, const char* tree_prompt,
                    int mode, Sel_List** result, const char* suffix) {
  Window before = WN_Current();
  Begin(path, list_title, list_prompt, tree_title, tree_prompt, mode, suffix);
  for (;;) {
    DT_Drive* drive = CFS_DriveMenu(row, col, help, path ? path[0] : '\0');
    if (!drive || TreeStage(drive) != kAgain) break;
  }
  return Finish(before, result);
}

int CFS_SelectOnDrive(char* path, const char* list_title, const char* list_prompt,
                      const char* tree_title, const char* tree_prompt, int mode, Sel_List** result,
                      const char* suffix) {
  Window before = WN_Current();
  Begin(path, list_title, list_prompt, tree_title, tree_prompt, mode, suffix);
  // Must follow Begin, which sets drive_menu back to true.
  g_sel.drive_menu = false;
  char cwd[kPathSize];
  // An empty path counts like a null one. If no current directory is found either, drive stays
  // null and the call returns 0 without a notice.
  const char* where = path && path[0] ? path : DT_GetCwd(cwd);
  DT_Drive* drive = where ? DT_DriveOf(where[0]) : nullptr;
  if (DT_PrepareOrSay(drive)) TreeStage(drive);
  return Finish(before, result);
}
