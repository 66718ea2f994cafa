#include <cstdint>
#include <cstring>
#include <new>

#include "container/container_walk.h"
#include "container/records.h"
#include "tree/container_tree.h"
#include "tree/tree_window.h"
#include "ui/display.h"

namespace {

// Reads the stored directories with the layout counters of a drive scan.
// After the first failed read the position in the stream means nothing, so
// the tree keeps what was read before it.
struct Loader {
  FILE* stream;
  CFS_Walker walker;
  int16_t x = -11, max_x = 0, rows = 1;
  bool broken = false;

  uint16_t Count() {
    uint16_t n = 0;
    if (!CFS_Read_Count(stream, &n)) {
      broken = true;
      return 0;
    }
    return n;
  }

  CT_Node* Content(CT_Node* parent, int depth) {
    x = static_cast<int16_t>(x + 16);
    uint16_t files = Count();
    for (uint16_t i = 0; i < files && !broken; ++i)
      if (!CFS_Walk_File(&walker, depth)) broken = true;
    if (broken) return nullptr;  // shown without subdirectories
    uint16_t dirs = Count();
    CT_Node* first = nullptr;
    CT_Node* last = nullptr;
    for (uint16_t i = 0; i < dirs && !broken; ++i) {
      if (depth >= kMaxDirDepth) {
        broken = true;
        break;
      }
      auto* node = new (std::nothrow) CT_Node{};
      if (!node) {
        broken = true;
        break;
      }
      off_t pos = ftello(stream);
      CFS_Dir_Entry entry;
      if (pos < 0 || pos > INT32_MAX || !CFS_Read_Dir_Entry(stream, &entry)) {
        delete node;
        broken = true;
        break;
      }
      node->position = static_cast<int32_t>(pos);
      std::memcpy(node->name, entry.name, sizeof entry.name);
      node->parent = parent;
      node->child = Content(node, depth + 1);
      if (max_x < x) max_x = x;
      x = static_cast<int16_t>(x - 16);
      if (x < 5) x = 5;
      if (last) {
        last->next = node;
        node->prev = last;
        if (rows < INT16_MAX - 3) ++rows;
      } else {
        first = node;
      }
      last = node;
    }
    return first;
  }
};

}  // namespace

bool CT_LoadTree(CT_Tree** tree, FILE* stream) {
  if (!tree) return false;
  if (*tree) {
    CT_FreeTree((*tree)->root);
    (*tree)->root = nullptr;
  } else {
    *tree = new (std::nothrow) CT_Tree{};
    if (!*tree) return false;
  }
  CT_Single_File = 0;
  CT_Tree* t = *tree;
  uint8_t kind = 0;
  if (!stream || !CFS_Read_Kind(stream, &kind)) return false;
  if (kind == CFS_KIND_FILE) {
    CT_Single_File = 1;
    return false;
  }
  if (kind != CFS_KIND_DRIVE && kind != CFS_KIND_TREE) return false;
  auto* root = new (std::nothrow) CT_Node{};
  if (!root) return false;
  if (kind == CFS_KIND_DRIVE) {
    std::strcpy(root->name, kRootText);
  } else {
    off_t pos = ftello(stream);
    CFS_Dir_Entry top;
    if (pos < 0 || pos > INT32_MAX || !CFS_Read_Dir_Entry(stream, &top)) {
      delete root;
      return false;
    }
    root->position = static_cast<int32_t>(pos);
    std::memcpy(root->name, top.name, sizeof top.name);
  }
  Loader load{stream, CFS_Walker{}};
  load.walker.stream = stream;
  load.walker.end = CFS_Stream_Size(stream);
  root->child = load.Content(root, 1);
  if (!root->child) {
    load.max_x = 11;
    load.rows = 1;
  }
  t->root = root;
  t->width = load.max_x;
  t->height = static_cast<int16_t>(load.rows + 3);
  MN_Destroy(t->window);
  t->window = nullptr;
  return CT_BuildWindow(t, kTreeViewRows, kTreeViewCols, Tree_Attrs[kTA_Normal],
                        Tree_Attrs[kTA_Highlight], Tree_Attrs[kTA_Lines]);
}
