/*
 * Lets the user choose a directory or a file inside a container and returns the choice as a path,
 * a file record or both. Both entry points load the container's tree, run the tree stage on it and
 * release the tree last, because the chosen node and its path are read from it. The file chooser
 * alternates between tree and file list until a file is found or the tree is left without a
 * choice. A container with a single file has no tree, so the failed load is told apart by
 * CT_Single_File.
 */
#include <cstring>
#include <new>

#include "container/container_walk.h"
#include "container/open_container.h"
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
  // Without the notice on display there is nothing to acknowledge, so the key wait is skipped.
  if (!Show_Screen(kSingleFileScreen, &loc, &none, 1)) return;
  KB_Wait(Key_Filter, 0, 0);
  Remove_Screen(kSingleFileScreen);
}

// Runs the container's tree with the titles; hides its windows afterwards.
CT_Node* RunTree(CT_Tree* tree, Window strip, const char* title, const char* prompt) {
  // The title window stays up when this returns, since a list stage or another tree pass may
  // follow; the callers hide it once at the end.
  Sel_ShowTreeFrames(title, prompt);
  Win_Border none;
  CT_Node* node = CT_RunTree(tree, strip, &kViewLoc, &kStripLoc, kTreeViewRows, kTreeViewCols,
                             &none, kGridReadOptions);
  if (tree->window) Sel_Hide(tree->window->win);
  Sel_Hide(strip);
  Sel_Hide(Tree_Windows[kTreeFrameSlot]);
  return node;
}

// The record of the one file of a single-file container, with the stream
// at its content; null when it cannot be read within the body.
std::unique_ptr<CFS_File_Entry> SingleFile(const CFS_Container* container) {
  // Keeps the first file the walk reports; returning false tells the walker that no further
  // entries are wanted.
  struct Catch final : CFS_Walk_Visitor {
    bool File(const CFS_File_Entry& entry, int64_t pos, int) override {
      found = entry;
      at = pos;
      return false;
    }
    CFS_File_Entry found;
    // Stays -1 when the walk reports no file, which is how the code below tells an empty result
    // from a file at position 0.
    int64_t at = -1;
  } file;
  CFS_Walker w = CFS_Container_Walker(container, kPassBlockBytes);
  w.visitor = &file;
  CFS_Walk_Container(&w);
  // pos is where the record starts, so adding kFileEntrySize skips the record itself. The seek
  // acts on the walker's stream and leaves it there for whoever reads the content next.
  if (file.at < 0 || fseeko(w.stream, file.at + kFileEntrySize, SEEK_SET) != 0) return nullptr;
  return std::make_unique<CFS_File_Entry>(file.found);
}

// Takes the window off the display before destroying it, then clears the pointer so that nothing
// can reach the destroyed window through the tree. A null tree or one without a window is
// accepted.
void DestroyTreeWindow(CT_Tree* tree) {
  if (!tree || !tree->window) return;
  Sel_Hide(tree->window->win);
  MN_Destroy(tree->window);
  tree->window = nullptr;
}

}  // namespace

bool CFS_SelectContainerDir(const char* title, const char* prompt, char* path,
                            const CFS_Container* container) {
  Window before = WN_Current();
  // Emptied first, so that a failed load or a cancelled choice leaves an empty string and not the
  // caller's old text.
  if (path) path[0] = 0;
  CT_Tree* tree = nullptr;
  if (!CT_LoadTree(&tree, container)) {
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
  // The path has to be built before the tree is released, as node is part of it. The return value
  // reports only whether a directory was chosen; when its path cannot be built, path is empty.
  if (node && path && !CT_makepath(node, path)) path[0] = 0;
  CT_Release(&tree);
  return node != nullptr;
}

std::unique_ptr<CFS_File_Entry> CFS_SelectContainerFile(const char* tree_title,
                                                        const char* tree_prompt,
                                                        const char* list_title,
                                                        const char* list_prompt, char* path,
                                                        const CFS_Container* container) {
  Window before = WN_Current();
  CT_Tree* tree = nullptr;
  if (!CT_LoadTree(&tree, container)) {
    CT_Release(&tree);
    if (!CT_Single_File) return nullptr;
    std::unique_ptr<CFS_File_Entry> entry = SingleFile(container);
    // With no directories in the container, the path is just the file's name.
    if (entry && path) std::strcpy(path, entry->name);
    return entry;
  }

  Window strip = Sel_NewStrip();
  std::unique_ptr<CFS_File_Entry> found;
  CT_Node* dir = nullptr;
  // One pass is one visit to the tree. Leaving the tree without a node ends the loop; a list that
  // cannot be read or built, or that is left without a choice, brings the tree back.
  while (!found) {
    dir = RunTree(tree, strip, tree_title, tree_prompt);
    if (!dir) break;
    FNode* list = CFS_File_List(dir, container, List_Columns);
    if (!list) continue;
    if (Sel_BuildList(list) == 0) {
      Sel_List* sel = Sel_RunList(list, strip, list_title, list_prompt, kSingleFrameSlot,
                                  list->count, kFT_Single);
      // The chosen entry still belongs to list, so its name is looked up before the list is freed.
      // The record returned is a separate object and outlives both the list and the tree.
      if (sel && sel->count > 0) found = CFS_Find_Entry(dir, container, sel->files[0]->name);
      // Drops only the array and the record; the entries themselves go with FT_FreeList.
      Sel_Release(sel);
    }
    FT_FreeList(list);
  }
  DestroyTreeWindow(tree);
  Sel_Hide(Tree_Windows[kTitleSlot]);
  WN_Destroy(strip);
  WN_Select(before);
  // dir still holds the node from the pass that found the file, and the tree it belongs to is
  // alive until the release below.
  if (found && path) {
    char dir_path[kPathSize];
    if (!CT_makepath(dir, dir_path)) dir_path[0] = 0;
    size_t len = std::strlen(dir_path);
    // A path that ends in a backslash (the root's) takes no second one.
    bool slash = len == 0 || dir_path[len - 1] != '\\';
    int n = std::snprintf(path, kPathSize, "%s%s%s", dir_path, slash ? "\\" : "", found->name);
    if (n < 0 || n >= kPathSize) path[0] = 0;  // too long for a path: none
  }
  CT_Release(&tree);
  return found;
}
