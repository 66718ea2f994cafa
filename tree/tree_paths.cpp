/*
 * Converts between tree nodes and paths, and tracks the current and home directories. Building a
 * path climbs the parent links, while finding one descends through child and next by name.
 * DT_FindPath also sets DT_Lookup_Root, the tree in which DT_FindAt then searches, so a caller
 * that only wants a node must save and restore it.
 */
#include "tree/tree_paths.h"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/bios/console.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_drives.h"
#include "tree/dir_tree.h"

namespace {

constexpr int kMaxLevels = 130;

int DriveNumber(const char* path) {
  return std::toupper(static_cast<unsigned char>(path[0])) - 'A';
}

}  // namespace

char* DT_makepath(DT_Node* node, char* out) {
  if (!node || !out) return nullptr;
  const DT_Node* levels[kMaxLevels + 1];
  int count = 0;
  size_t total = 0;
  for (const DT_Node* n = node; n; n = n->parent) {
    // The array has kMaxLevels + 1 places, so the check before each store keeps the index at 130
    // or below.
    if (count > kMaxLevels) {
      Con_Printf("\a\a\a\aError storing path in DT_makepath()\n");
      return nullptr;
    }
    levels[count++] = n;
    total += std::strlen(n->find->name);
  }
  // Root name, one separator per level below it (or the root's own), NUL.
  size_t needed = total + (count > 1 ? count - 1 : 1) + 1;
  // For a root named C: with DOCS and OLD below it, the names take 9, two separators 2 and the
  // null 1, so 12 bytes are needed. Checking before the first write leaves out untouched on
  // failure.
  if (needed > static_cast<size_t>(kPathSize)) {
    Con_Printf("\a\a\a\aError storing path in DT_makepath()\n");
    return nullptr;
  }
  char* result = out;
  std::strcpy(result, levels[count - 1]->find->name);
  if (count == 1) std::strcat(result, "\\");
  // The climb stored the deepest level first, so the array is read backwards, from just below the
  // root to the node itself.
  for (int i = count - 2; i >= 0; --i) {
    std::strcat(result, "\\");
    std::strcat(result, levels[i]->find->name);
  }
  return result;
}

DT_Node* DT_FindPath(const char* path) {
  char buffer[kPathSize];
  if (!path || !path[0]) return nullptr;
  DT_Drive* drive = nullptr;
  for (int i = 0; i < DT_Drive_Count; ++i)
    if (DT_Drives[i].name[0] == path[0]) drive = &DT_Drives[i];
  if (!drive || !drive->root) return nullptr;
  // Set as soon as the drive has a root, even if the path is not found below it.
  DT_Lookup_Root = drive->root;
  const char* rest = path[1] == ':' ? path + 2 : path;
  if (rest[0] == 0 || std::strcmp(rest, "\\") == 0) return drive->root;
  if (rest[0] == '\\') ++rest;
  if (std::strlen(rest) >= sizeof buffer) return nullptr;
  // strtok_r writes nulls into its input, so it works on a copy.
  std::strcpy(buffer, rest);
  for (char* c = buffer; *c; ++c)
    *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  DT_Node* level = drive->root->child;
  DT_Node* found = nullptr;
  char* save = nullptr;
  for (char* part = strtok_r(buffer, "\\", &save); part; part = strtok_r(nullptr, "\\", &save)) {
    // From the second part on, the search moves to the children of the directory just matched; the
    // first part is searched among the root's children.
    if (found) {
      level = found->child;
      if (!level) return nullptr;
    }
    found = nullptr;
    for (DT_Node* n = level; n; n = n->next) {
      if (std::strcmp(n->find->name, part) == 0) {
        found = n;
        break;
      }
    }
    if (!found) return nullptr;
  }
  return found;
}

// Walks the tree by its drawn rows, relying on rows that increase from one sibling to the next
// with each subtree drawn in between. With siblings at rows 1 and 5 and row 3 wanted, the next
// sibling lies too far down, so the search enters the first one's children. Null when no node has
// that exact row and column.
DT_Node* DT_FindAt(int row, int col) {
  DT_Node* n = DT_Lookup_Root;
  while (n && !(n->row == row && n->col == col)) {
    if (n->next && n->next->row <= row)
      n = n->next;
    else
      n = n->child;
  }
  return n;
}

int DT_GoTo(const char* path) {
  if (!path || !path[0]) return -1;
  int drive = DriveNumber(path);
  if (Dos_GetDisk() != drive) {
    Dos_SelectDisk(drive);
    // The current disk is read back because that is how a refused drive is noticed.
    if (Dos_GetDisk() != drive) return -1;
  }
  return Dos_ChDir(path) ? -1 : 0;
}

int DT_ChangeDir(const char* path) {
  if (DT_GoTo(path)) return -1;
  // The caller may pass Cur_Path itself, and strncpy must not copy a buffer onto itself. The path
  // is recorded only after the change succeeded.
  if (path != Cur_Path) {
    std::strncpy(Cur_Path, path, kPathSize - 1);
    Cur_Path[kPathSize - 1] = 0;
  }
  return 0;
}

// Removes the mark from the old home while Home_Path still names it, then stores the new path. A
// null path removes the mark and keeps the stored home.
void DT_SetHome(const char* path) {
  if (Home_Path[0] && DT_Unmark_Item) {
    DT_Drive* drive = DT_DriveOf(Home_Path[0]);
    DT_Node* lookup = DT_Lookup_Root;
    DT_Node* node = drive && drive->window ? DT_FindPath(Home_Path) : nullptr;
    DT_Lookup_Root = lookup;
    if (node) DT_Unmark_Item(drive, node);
  }
  if (path && path != Home_Path) {
    std::strncpy(Home_Path, path, kPathSize - 1);
    Home_Path[kPathSize - 1] = 0;
  }
}

char* DT_GetCwd(char* buffer) {
  std::string cwd;
  // A length of kPathSize is already too long, as the copy below includes the terminating null.
  if (!buffer || Dos_GetCwd(-1, &cwd) || cwd.size() >= static_cast<size_t>(kPathSize))
    return nullptr;
  std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
  return buffer;
}
