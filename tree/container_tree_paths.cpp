#include <cstring>

#include "platform/dos/dos_path.h"
#include "tree/container_tree.h"

namespace {

constexpr int kMaxLevels = 130;

}  // namespace

char* CT_makepath(CT_Node* node, char* out) {
  if (!node || !out) return nullptr;
  const CT_Node* levels[kMaxLevels];
  int count = 0;
  size_t total = 0;
  for (const CT_Node* n = node; n; n = n->parent) {
    if (count == kMaxLevels) return nullptr;
    levels[count++] = n;
    total += std::strlen(n->name);
  }
  // Root name, one separator per level below it (or the root's own), NUL.
  size_t needed = total + (count > 1 ? count - 1 : 1) + 1;
  if (needed > static_cast<size_t>(kPathSize)) return nullptr;
  char* result = out;
  std::strcpy(result, levels[count - 1]->name);
  if (count == 1) std::strcat(result, "\\");
  for (int i = count - 2; i >= 0; --i) {
    std::strcat(result, "\\");
    std::strcat(result, levels[i]->name);
  }
  return result;
}

CT_Node* CT_FindAt(CT_Node* root, int row, int col) {
  // Siblings lie on increasing rows and a subtree spans the rows up to its
  // next sibling's, so the walk only ever goes right or down.
  CT_Node* n = root;
  while (n && (n->row != row || n->col != col)) {
    if (n->next && n->next->row <= row)
      n = n->next;
    else
      n = n->child;
  }
  return n;
}

void CT_FreeTree(CT_Node* node) {
  // Siblings in a loop, children by recursion: depth is bounded by the load.
  while (node) {
    CT_Node* next = node->next;
    CT_FreeTree(node->child);
    delete node;
    node = next;
  }
}

void CT_Release(CT_Tree** tree) {
  if (!tree || !*tree) return;
  CT_FreeTree((*tree)->root);
  MN_Destroy((*tree)->window);
  delete *tree;
  *tree = nullptr;
}
