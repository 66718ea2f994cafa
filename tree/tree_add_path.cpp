/*
 * Adds to a drive's tree just the directories that lead down to one path, without scanning the
 * rest. Each part of the path is matched against a listing of the real directory, entered, and
 * then found or inserted among the sorted children of the current node. If a part fails the result
 * is null, but nodes linked for earlier parts stay in the tree.
 */
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_scan.h"
#include "tree/dir_tree.h"

namespace {

// The child of parent named name, or where a new one goes: after *before
// (null: first), keeping the byte order DT_SortTree gives.
DT_Node* FindChild(DT_Node* parent, const char* name, DT_Node** before) {
  *before = nullptr;
  for (DT_Node* n = parent->child; n; n = n->next) {
    int order = std::strcmp(n->find->name, name);
    if (order == 0) return n;
    // Siblings are sorted, so the first greater name ends the search. With children A and C,
    // looking for B stops at C and leaves *before at A.
    if (order > 0) break;
    *before = n;
  }
  return nullptr;
}

// Inserts node after before, or as the first child when before is null. The old successor is read
// before any sibling link is overwritten.
void Link(DT_Node* parent, DT_Node* before, DT_Node* node) {
  node->parent = parent;
  node->prev = before;
  node->next = before ? before->next : parent->child;
  if (node->next) node->next->prev = node;
  if (before)
    before->next = node;
  else
    parent->child = node;
}

}  // namespace

DT_Node* DT_AddPath(const char* dos_path) {
  std::string full;
  if (!dos_path || Dos_FullPath(dos_path, &full) || full.size() < 3) return nullptr;
  DT_Drive* drive = DT_DriveOf(full[0]);
  if (!drive) return nullptr;
  if (!drive->root) {
    DT_Node* root = DT_NewNode();
    if (!root) return nullptr;
    std::memcpy(root->find->name, drive->name, 3);
    drive->root = root;
    drive->count = 1;
  }
  DT_Node* node = drive->root;
  // The walk keeps every directory above the current one open: entering
  // checks the new one against them (bind mounts, loops).
  std::vector<Dos_ScanDir*> open;
  Dos_ScanDir* dir = Dos_ScanOpen(full.substr(0, 3).c_str(), nullptr);
  if (dir) open.push_back(dir);
  // Skips the root's three characters. For C:\A\B the parts are A (3 to 4) and B (5 to 6); pos
  // then becomes 7, past the length of 6, and the loop ends.
  size_t pos = 3;
  while (node && pos < full.size()) {
    size_t end = full.find('\\', pos);
    if (end == std::string::npos) end = full.size();
    std::string part = full.substr(pos, end - pos);
    pos = end + 1;
    std::vector<Dos_SubDir> subs;
    if (!dir || !Dos_ScanList(dir, &subs)) {
      node = nullptr;
      break;
    }
    const Dos_SubDir* sub = nullptr;
    for (const Dos_SubDir& s : subs)
      if (part == s.name) sub = &s;
    DT_Find rec;
    dir = sub ? Dos_ScanEnter(dir, *sub, &rec) : nullptr;
    if (!dir) {
      node = nullptr;
      break;
    }
    open.push_back(dir);
    DT_Node* before = nullptr;
    DT_Node* child = FindChild(node, part.c_str(), &before);
    if (!child) {
      child = DT_NewNode();
      if (child) {
        *child->find = rec;
        Link(node, before, child);
        // Counts new nodes only, so adding the same path again leaves the total unchanged.
        ++drive->count;
      }
    }
    node = child;
  }
  // Closes the deepest directory first, on success and failure alike.
  for (auto it = open.rbegin(); it != open.rend(); ++it) Dos_ScanClose(*it);
  return node;
}
