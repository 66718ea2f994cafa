#include <cstring>

#include "tree/file_list.h"

namespace {

// Stable merge of two sorted chains.
FT_Entry* Merge(FT_Entry* a, FT_Entry* b) {
  FT_Entry head{};
  FT_Entry* tail = &head;
  while (a && b) {
    FT_Entry** pick = std::strcmp(b->name, a->name) < 0 ? &b : &a;
    tail->next = *pick;
    tail = *pick;
    *pick = (*pick)->next;
  }
  tail->next = a ? a : b;
  return head.next;
}

FT_Entry* Sort(FT_Entry* list, int count) {
  if (count < 2) return list;
  FT_Entry* mid = list;
  for (int i = 1; i < count / 2; ++i) mid = mid->next;
  FT_Entry* second = mid->next;
  mid->next = nullptr;
  return Merge(Sort(list, count / 2), Sort(second, count - count / 2));
}

}  // namespace

// Ascending by plain byte comparison. The order is the one a bubble sort
// gives (stable), reached in n log n steps so that large directories open
// at once.
void FT_SortList(FNode* list) {
  if (!list) return;
  int count = 0;
  for (FT_Entry* e = list->first; e; e = e->next) ++count;
  list->first = Sort(list->first, count);
}
