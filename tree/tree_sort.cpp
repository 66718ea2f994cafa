#include <cstring>

#include "tree/dir_tree.h"

namespace {

const char* Name(const DT_Node* n) {
  return n->find->name;
}

// Merges two sorted chains (next links only); on equal names the left one
// comes first, so the order is the one a bubble sort of adjacent swaps gives.
DT_Node* Merge(DT_Node* a, DT_Node* b) {
  DT_Node head{};
  DT_Node* tail = &head;
  while (a && b) {
    if (std::strcmp(Name(b), Name(a)) < 0) {
      tail->next = b;
      b = b->next;
    } else {
      tail->next = a;
      a = a->next;
    }
    tail = tail->next;
  }
  tail->next = a ? a : b;
  return head.next;
}

// Stable merge sort of one sibling list by plain byte order of the DOS
// names (a directory may hold tens of thousands of subdirectories); returns
// the new head with the prev links repaired.
DT_Node* SortList(DT_Node* head) {
  // Bottom-up: runs of width 1, 2, 4... merged pairwise.
  size_t length = 0;
  for (DT_Node* n = head; n; n = n->next) ++length;
  for (size_t width = 1; width < length; width *= 2) {
    DT_Node* rest = head;
    DT_Node* merged = nullptr;
    DT_Node* tail = nullptr;
    while (rest) {
      DT_Node* left = rest;
      DT_Node* p = left;
      for (size_t i = 1; i < width && p->next; ++i) p = p->next;
      DT_Node* right = p->next;
      p->next = nullptr;
      p = right;
      for (size_t i = 1; i < width && p && p->next; ++i) p = p->next;
      rest = p ? p->next : nullptr;
      if (p) p->next = nullptr;
      DT_Node* run = Merge(left, right);
      if (tail)
        tail->next = run;
      else
        merged = run;
      tail = run;
      while (tail->next) tail = tail->next;
    }
    head = merged;
  }
  DT_Node* prev = nullptr;
  for (DT_Node* n = head; n; n = n->next) {
    n->prev = prev;
    prev = n;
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
