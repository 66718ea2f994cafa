/*
 * Gives the path of a list's directory; in_container decides which node type dir is cast to.
 */
#include "tree/container_tree.h"
#include "tree/dir_tree.h"
#include "tree/file_list_parts.h"

const char* FT_DirPath(const FNode* list, char* out) {
  if (!list || !list->dir) return nullptr;
  if (list->in_container) return CT_makepath(static_cast<CT_Node*>(list->dir), out);
  return DT_makepath(static_cast<DT_Node*>(list->dir), out);
}
