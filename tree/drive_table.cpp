/*
 * Finds the usable drives by trying to make each one current, and keeps one table slot per drive
 * found. Lookup, window teardown and tree teardown then walk the first DT_Drive_Count slots.
 */
#include <cctype>
#include <cstring>

#include "platform/dos/dos_drives.h"
#include "tree/dir_tree.h"

int DT_InitDrives() {
  int before = Dos_GetDisk();
  DT_Drive_Count = 0;
  // 27 letters from A; the last ('[') never exists.
  for (int d = 0; d < 27; ++d) {
    Dos_SelectDisk(d);
    // A drive exists if selecting it took effect; the disk current on entry is selected again
    // after the loop.
    if (Dos_GetDisk() != d) continue;
    DT_Drive& drv = DT_Drives[DT_Drive_Count++];
    // An earlier root or window pointer is overwritten here without being released, so call
    // DT_FreeAll before a repeated probe.
    drv = DT_Drive{};
    drv.name[0] = static_cast<char>('A' + d);
    drv.name[1] = ':';
  }
  Dos_SelectDisk(before);
  return DT_Drive_Count;
}

DT_Drive* DT_DriveOf(char letter) {
  char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (int i = 0; i < DT_Drive_Count; ++i)
    if (DT_Drives[i].name[0] == up) return &DT_Drives[i];
  return nullptr;
}

void DT_DropWindows() {
  for (int i = 0; i < DT_Drive_Count; ++i) {
    if (DT_Drives[i].window) {
      WN_Destroy(DT_Drives[i].window);
      DT_Drives[i].window = nullptr;
    }
  }
}

void DT_FreeAll() {
  for (int i = 0; i < DT_Drive_Count; ++i) {
    DT_FreeTree(DT_Drives[i].root);
    DT_Drives[i].root = nullptr;
  }
  DT_DropWindows();
  DT_Lookup_Root = nullptr;
}

void DT_FreeTree(DT_Node* node) {
  // Siblings iteratively, children recursively: deep trees are short, wide
  // ones long.
  while (node) {
    // Read the link before the node is deleted.
    DT_Node* next = node->next;
    DT_FreeTree(node->child);
    DT_DeleteNode(node);
    node = next;
  }
}
