#pragma once
// The result of a selection.
#include <cstdint>

struct FT_Entry;

// The front ends hand out private copies of the chosen entries, chained
// through next in array order; a file-list run hands out pointers to the
// list's own entries.
struct Sel_List {
  void* dir;         // DT_Node*, or CT_Node* for container selections
  FT_Entry** files;  // null when only a directory was chosen
  int16_t count;
};

// A record holding only a directory; null when memory runs out.
Sel_List* Sel_New(void* dir);
// Releases the entry copies, the array and the record (null: nothing).
void CFS_FreeSel(Sel_List* sel);
// Releases only the array and the record (for a run's result, whose
// entries belong to the list).
void Sel_Release(Sel_List* sel);
