#include <cstring>

#include "tree/dir_tree.h"

namespace {

const char* Name(const DT_Node* n) {
  return n->find->name;
}

// Bubble sort of one sibling list by plain byte order of the DOS names;
// returns the new head.
DT_Node* SortList(DT_Node* head) {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    DT_Node* a = head;
    while (a && a->next) {
      DT_Node* b = a->next;
      if (std::strcmp(Name(a), Name(b)) > 0) {
        // b moves before a; the pass goes on with a.
        DT_Node* before = a->prev;
        DT_Node* after = b->next;
        if (before)
          before->next = b;
        else
          head = b;
        b->prev = before;
        b->next = a;
        a->prev = b;
        a->next = after;
        if (after) after->prev = a;
        swapped = true;
      } else {
        a = b;
      }
    }
  }
  return head;
}

}  // namespace

void DT_SortTree(DT_Node* root) {
  if (!root || !root->child) return;
  root->child = SortList(root->child);
  for (DT_Node* n = root->child; n; n = n->next)
    if (n->child) DT_SortTree(n);
}
