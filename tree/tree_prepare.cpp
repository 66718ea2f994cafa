#include "tree/dir_tree.h"

bool DT_Prepare(DT_Drive* drive) {
  if (!drive) return false;
  if (!drive->root) {
    Window before = WN_Current();
    DT_ScanDrive(drive);
    WN_Select(before);
    if (!drive->root) return false;
    DT_SortTree(drive->root);
  }
  // The tree window itself is built by the tree window code (13 x 73 view,
  // list colours) through DT_Build_Window.
  if (!drive->window && DT_Build_Window) DT_Build_Window(drive, 13, 73);
  return drive->window != nullptr;
}

bool DT_Prepare(const char* path) {
  if (!path || !path[0]) return false;
  return DT_Prepare(DT_DriveOf(path[0]));
}
