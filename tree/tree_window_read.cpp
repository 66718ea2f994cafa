/*
 * Runs an interactive read of a drive's or a container's directory tree and returns the node the
 * user chose, or null. Both runners check their windows, show the path strip and then the tree,
 * and pass ReadTree a step callback. The grid reader calls that callback before every key, so the
 * strip follows the highlighted item. The chosen row and column are then turned back into a node.
 * The disk side also goes through the global DT_Lookup_Root and offers build and unmark hooks to
 * other code.
 */
#include <cctype>
#include <cstring>

#include "platform/dos/dos_path.h"
#include "tree/tree_paths.h"
#include "tree/tree_window.h"
#include "ui/display.h"
#include "ui/grid_reader.h"
#include "ui/help_topics.h"
#include "ui/key_lines.h"
#include "ui/menu_layer.h"

namespace {

// The strip shows text from its first column, cut to its width, blanks after.
void WriteStrip(Window strip, const char* text) {
  // A null strip is ignored and a null text blanks the whole row. In a strip of 10 columns,
  // "C:\DOS" fills columns 0 to 5 and blanks fill 6 to 9, so nothing of a longer earlier path
  // stays.
  if (!strip) return;
  size_t len = text ? std::strlen(text) : 0;
  for (int c = 0; c < strip->cols; ++c) {
    uint8_t ch = static_cast<size_t>(c) < len ? static_cast<uint8_t>(text[c]) : ' ';
    strip->at(0, c) = Cell{ch, strip->attr};
  }
  WN_Refresh(strip);
}

void DiskStep(Menu m, Window strip, int row, int col, void*) {
  char path[kPathSize];
  // The reader passes row -1 when no item is current; the strip then shows kPathNotFound.
  DT_Node* node = row < 0 ? nullptr : DT_ItemNode(m, row, col);
  const char* text = node ? DT_makepath(node, path) : nullptr;
  WriteStrip(strip, text ? text : kPathNotFound);
}

void ContainerStep(Menu m, Window strip, int row, int col, void*) {
  char path[kPathSize];
  CT_Node* node = row < 0 ? nullptr : CT_ItemNode(m, row, col);
  const char* text = node ? CT_makepath(node, path) : nullptr;
  WriteStrip(strip, text ? text : kPathNotFound);
}

// Shows a window; one already on display is fine.
bool Show(Window w, const Win_Loc* loc, int rows, int cols, const Win_Border* border) {
  // The location is needed only for a window not yet on display, so a null loc fails only there.
  if (w->shown) return true;
  if (!loc) {
    KT_SetError(kErrBadArgument);
    return false;
  }
  return WN_Display(w, loc, rows, cols, 0, 0, border) != nullptr;
}

bool OnDrive(const char* path, const DT_Drive* drive) {
  // An empty path matches no drive. Only the path's letter is upper-cased, so drive->name must
  // hold a capital.
  return path[0] && std::toupper(static_cast<unsigned char>(path[0])) == drive->name[0];
}

// One read of a tree menu with the tree's help; the chosen position or false.
bool ReadTree(Menu m, Window strip, int start, int options, Grid_Step step, void* context, int* row,
              int* col) {
  // Both scoped objects last until the read returns; F1 then shows the DT_help topic.
  Scoped_Help_Topic topic("DT_help");
  Scoped_Key_Filter filter(Help_KeyFilter);
  // The read starts on `start` whatever the menu's current item was.
  MN_SetCurrent(m, start);
  const KMenuItem& it = m->items[start];
  int code = MN_ReadGrid(m, strip, it.row, it.col, options, kGridTree, step, row, col, nullptr,
                         nullptr, context);
  // Tree mode returns no marked count, so 0 can only mean a choice.
  return code == kGridChosen;
}

bool ShowBoth(Menu m, Window strip, const Win_Loc* tree_loc, const Win_Loc* strip_loc,
              int view_rows, int view_cols, const Win_Border* border) {
  return Show(strip, strip_loc, 0, 0, nullptr) &&
         Show(m->win, tree_loc, view_rows, view_cols, border);
}

bool RestoreColour(DT_Drive* drive, DT_Node* node) {
  Menu m = DT_TreeMenu(drive);
  // A missing menu or node gives -1, the same as an item not found.
  int i = m && node ? MN_FindItem(m, node->row, node->col) : -1;
  if (i < 0) return false;
  MN_SetItemColour(m, i, m->fourth_attr);
  return true;
}

void UnmarkHook(DT_Drive* drive, DT_Node* node) {
  RestoreColour(drive, node);
}

bool BuildHook(DT_Drive* drive, int view_rows, int view_cols) {
  DT_BuildTreeWindow(drive, view_rows, view_cols, Tree_Attrs[kTA_Normal], Tree_Attrs[kTA_Highlight],
                     Tree_Attrs[kTA_Lines]);
  return drive && drive->window;
}

}  // namespace

// Until this has run, the two hooks do not lead to the functions here.
void DT_WireTreeWindow() {
  DT_Build_Window = &BuildHook;
  DT_Unmark_Item = &UnmarkHook;
}

DT_Node* DT_RunTree(DT_Drive* drive, Window strip, const Win_Loc* tree_loc,
                    const Win_Loc* strip_loc, int view_rows, int view_cols,
                    const Win_Border* border, uint16_t home_mark, int read_options, int key_line) {
  Menu m = DT_TreeMenu(drive);
  if (!strip || !m || !drive->root || m->items.empty()) {
    KT_SetError(kErrBadWindow);
    return nullptr;
  }
  DT_Lookup_Root = drive->root;
  if (!ShowBoth(m, strip, tree_loc, strip_loc, view_rows, view_cols, border)) return nullptr;
  // Item 0, the root, is the start unless the current path lies on this drive and its node has an
  // item.
  int start = 0;
  if (OnDrive(Cur_Path, drive)) {
    DT_Node* node = DT_FindPath(Cur_Path);
    int i = node ? MN_FindItem(m, node->row, node->col) : -1;
    if (i >= 0) start = i;
  }
  if (OnDrive(Home_Path, drive)) {
    DT_Node* node = DT_FindPath(Home_Path);
    int i = node ? MN_FindItem(m, node->row, node->col) : -1;
    // Only the low byte of home_mark is used. The colour stays on the item after the read, until
    // something such as RestoreColour resets it.
    if (i >= 0) MN_SetItemColour(m, i, static_cast<uint8_t>(home_mark));
  }
  DT_Lookup_Root = drive->root;
  int row = -1, col = -1;
  Key_Line keys(key_line);
  // Leaving the tree and a failed read both end here with null.
  if (!ReadTree(m, strip, start, read_options, &DiskStep, nullptr, &row, &col)) return nullptr;
  DT_Lookup_Root = drive->root;
  return DT_ItemNode(m, row, col);
}

CT_Node* CT_RunTree(CT_Tree* tree, Window strip, const Win_Loc* tree_loc, const Win_Loc* strip_loc,
                    int view_rows, int view_cols, const Win_Border* border, int read_options) {
  if (!strip || !tree || !tree->window || !tree->root || tree->window->items.empty()) {
    KT_SetError(kErrBadWindow);
    return nullptr;
  }
  Menu m = tree->window;
  if (!ShowBoth(m, strip, tree_loc, strip_loc, view_rows, view_cols, border)) return nullptr;
  int row = -1, col = -1;
  Key_Line key_line(kKeysContainerTree);
  // A container has no current path to look up, so the read begins at the root item.
  bool chosen = ReadTree(m, strip, 0, read_options, &ContainerStep, nullptr, &row, &col);
  return chosen ? CT_ItemNode(m, row, col) : nullptr;
}
