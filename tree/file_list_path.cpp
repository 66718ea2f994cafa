#include "tree/dir_tree.h"
#include "tree/file_list_parts.h"

const char* FT_DirPath(const FNode* list, char* out) {
  if (!list || !list->dir) return nullptr;
  return DT_makepath(static_cast<DT_Node*>(list->dir), out);
}
