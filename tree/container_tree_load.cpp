#include <cstdint>
#include <cstring>
#include <new>

#include "container/container_walk.h"
#include "container/open_container.h"
#include "container/records.h"
#include "tree/container_tree.h"
#include "tree/tree_window.h"
#include "ui/display.h"

namespace {

// Builds the stored directories with the layout counters of a drive scan
// while the walker goes through the body. A walk that fails leaves the tree
// as read before the failure.
class Tree_Builder final : public CFS_Walk_Visitor {
 public:
  explicit Tree_Builder(CT_Node* root) : parent_(root), last_(nullptr) {}

  bool Dir(const CFS_Dir_Entry& entry, int64_t pos, int depth) override {
    if (depth == 0) {  // the top directory of a directory-tree container
      parent_->position = pos;
      std::memcpy(parent_->name, entry.name, sizeof entry.name);
      have_top = true;
      return true;
    }
    auto* node = new (std::nothrow) CT_Node{};
    if (!node) return false;
    node->position = pos;
    std::memcpy(node->name, entry.name, sizeof entry.name);
    node->parent = parent_;
    if (last_) {
      last_->next = node;
      node->prev = last_;
      ++rows;
    } else {
      parent_->child = node;
    }
    int32_t x = 5 + 16 * depth;
    if (max_x < x) max_x = x;
    parent_ = node;
    last_ = nullptr;
    return true;
  }

  bool Dir_End(int depth) override {
    if (depth == 0) return true;
    last_ = parent_;
    parent_ = parent_->parent;
    return true;
  }

  int32_t max_x = 0, rows = 1;
  bool have_top = false;

 private:
  CT_Node* parent_;  // the directory whose subdirectories come next
  CT_Node* last_;    // its last subdirectory so far
};

}  // namespace

bool CT_ReadTree(CT_Tree** tree, const CFS_Container* container) {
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
  CFS_Walker walker = CFS_Container_Walker(container, kPassBlockBytes);
  uint8_t kind = 0;
  if (!walker.stream || walker.end <= kPassBlockBytes || !CFS_Read_Kind(walker.stream, &kind))
    return false;
  if (kind == CFS_KIND_FILE) {
    CT_Single_File = 1;
    return false;
  }
  if (kind != CFS_KIND_DRIVE && kind != CFS_KIND_TREE) return false;
  auto* root = new (std::nothrow) CT_Node{};
  if (!root) return false;
  if (kind == CFS_KIND_DRIVE) std::strcpy(root->name, kRootText);
  Tree_Builder builder(root);
  walker = CFS_Container_Walker(container, kPassBlockBytes);
  walker.visitor = &builder;
  // A damaged legacy body shows the directories before the damage.
  walker.counts_first = false;
  CFS_Walk_Container(&walker);
  if (kind == CFS_KIND_TREE && !builder.have_top) {
    CT_FreeTree(root);
    return false;
  }
  if (!root->child) {
    builder.max_x = 11;
    builder.rows = 1;
  }
  t->root = root;
  t->width = builder.max_x;
  t->height = builder.rows + 3;
  return true;
}

bool CT_LoadTree(CT_Tree** tree, const CFS_Container* container) {
  if (!CT_ReadTree(tree, container)) return false;
  CT_Tree* t = *tree;
  MN_Destroy(t->window);
  t->window = nullptr;
  return CT_BuildWindow(t, kTreeViewRows, kTreeViewCols, Tree_Attrs[kTA_Normal],
                        Tree_Attrs[kTA_Highlight], Tree_Attrs[kTA_Lines]);
}
