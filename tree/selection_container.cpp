#include <cstring>
#include <new>

#include "kit/keyboard.h"
#include "platform/dos/dos_path.h"
#include "tree/container_tree.h"
#include "tree/file_list.h"
#include "tree/selection.h"
#include "tree/selection_stages.h"
#include "tree/shared_windows.h"
#include "tree/tree_window.h"
#include "ui/display.h"
#include "ui/grid_reader.h"
#include "ui/screens.h"

namespace {

// Notice: the container holds a single file and has no tree.
constexpr int kSingleFileScreen = 14;

void ShowSingleFileNotice() {
  Win_Loc loc = Main_Loc;
  Win_Border none;
  if (!Show_Screen(kSingleFileScreen, &loc, &none, 1)) return;
  KB_Wait(Key_Filter, 0, 0);
  Remove_Screen(kSingleFileScreen);
}

// Runs the container's tree with the titles; hides its windows afterwards.
CT_Node* RunTree(CT_Tree* tree, Window strip, const char* title, const char* prompt) {
  Sel_ShowTreeFrames(title, prompt);
  Win_Border none;
  CT_Node* node = CT_RunTree(tree, strip, &kViewLoc, &kStripLoc, kTreeViewRows, kTreeViewCols,
                             &none, kGridReadOptions);
  if (tree->window) Sel_Hide(tree->window->win);
  Sel_Hide(strip);
  Sel_Hide(Tree_Windows[kTreeFrameSlot]);
  return node;
}

void DestroyTreeWindow(CT_Tree* tree) {
  if (!tree || !tree->window) return;
  Sel_Hide(tree->window->win);
  MN_Destroy(tree->window);
  tree->window = nullptr;
}

}  // namespace

bool CFS_SelectContainerDir(const char* title, const char* prompt, char* path, FILE* stream) {
  Window before = WN_Current();
  if (path) path[0] = 0;
  CT_Tree* tree = nullptr;
  if (!CT_LoadTree(&tree, stream)) {
    CT_Release(&tree);
    if (CT_Single_File) ShowSingleFileNotice();
    WN_Select(before);
    return false;
  }
  Window strip = Sel_NewStrip();
  CT_Node* node = RunTree(tree, strip, title, prompt);
  DestroyTreeWindow(tree);
  Sel_Hide(Tree_Windows[kTitleSlot]);
  WN_Destroy(strip);
  WN_Select(before);
  if (node && path && !CT_makepath(node, path)) path[0] = 0;
  CT_Release(&tree);
  return node != nullptr;
}

std::unique_ptr<CFS_File_Entry> CFS_SelectContainerFile(const char* tree_title,
                                                        const char* tree_prompt,
                                                        const char* list_title,
                                                        const char* list_prompt, char* path,
                                                        FILE* stream) {
  Window before = WN_Current();
  CT_Tree* tree = nullptr;
  if (!CT_LoadTree(&tree, stream)) {
    CT_Release(&tree);
    if (!CT_Single_File) return nullptr;
    // The stream stands at the one stored file's record.
    auto entry = std::make_unique<CFS_File_Entry>();
    if (!CFS_Read_File_Entry(stream, entry.get())) return nullptr;
    if (path) std::strcpy(path, entry->name);
    return entry;
  }

  Window strip = Sel_NewStrip();
  std::unique_ptr<CFS_File_Entry> found;
  CT_Node* dir = nullptr;
  while (!found) {
    dir = RunTree(tree, strip, tree_title, tree_prompt);
    if (!dir) break;
    FNode* list = CFS_File_List(dir, stream, List_Columns);
    if (!list) continue;
    if (Sel_BuildList(list) == 0) {
      Sel_List* sel = Sel_RunList(list, strip, list_title, list_prompt, kSingleFrameSlot,
                                  list->count, kFT_Single);
      if (sel && sel->count > 0) found = CFS_Find_Entry(dir, stream, sel->files[0]->name);
      Sel_Release(sel);
    }
    FT_FreeList(list);
  }
  DestroyTreeWindow(tree);
  Sel_Hide(Tree_Windows[kTitleSlot]);
  WN_Destroy(strip);
  WN_Select(before);
  if (found && path) {
    char dir_path[kPathSize];
    if (!CT_makepath(dir, dir_path)) dir_path[0] = 0;
    size_t len = std::strlen(dir_path);
    // A path that ends in a backslash (the root's) takes no second one.
    bool slash = len == 0 || dir_path[len - 1] != '\\';
    if (len + (slash ? 1 : 0) + std::strlen(found->name) < kPathSize)
      std::snprintf(path, kPathSize, "%s%s%s", dir_path, slash ? "\\" : "", found->name);
    else
      path[0] = 0;
  }
  CT_Release(&tree);
  return found;
}
