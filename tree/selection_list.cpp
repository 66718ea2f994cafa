/*
 * Allocates selection records and frees them at two depths: either just the array and the record,
 * or the chained entries first and then those two.
 */
#include "tree/selection_list.h"

#include <new>

#include "tree/file_list.h"

Sel_List* Sel_New(void* dir) {
  Sel_List* sel = new (std::nothrow) Sel_List{};
  if (sel) sel->dir = dir;
  return sel;
}

void Sel_Release(Sel_List* sel) {
  if (!sel) return;
  delete[] sel->files;
  delete sel;
}

void CFS_FreeSel(Sel_List* sel) {
  if (!sel) return;
  // The copies are chained from the array's first element.
  FT_Entry* e = sel->files && sel->count > 0 ? sel->files[0] : nullptr;
  while (e) {
    FT_Entry* next = e->next;
    delete e;
    e = next;
  }
  Sel_Release(sel);
}
