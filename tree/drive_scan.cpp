#include <cctype>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_scan.h"
#include "tree/dir_tree.h"
#include "tree/tree_paths.h"

namespace {

void* g_notice_slot = nullptr;
// What the walk counts besides the layout: directories made, and those
// left out because their DOS paths would pass 260 bytes.
int32_t g_count = 0;
int32_t g_too_long = 0;
bool g_out_of_memory = false;

// One directory's subdirectories as a sibling list; the walk keeps the
// layout counters as the tree window needs them. dos_len is the length of
// the directory's DOS path.
DT_Node* ScanDir(Dos_ScanDir* dir, DT_Node* parent, size_t dos_len) {
  DT_X += 16;
  std::vector<Dos_SubDir> subs;
  Dos_ScanList(dir, &subs);
  DT_Node* first = nullptr;
  DT_Node* last = nullptr;
  for (const Dos_SubDir& sub : subs) {
    size_t len = dos_len + (dos_len > 3 ? 1 : 0) + std::strlen(sub.name);
    if (len >= static_cast<size_t>(kPathSize)) {
      ++g_too_long;
      continue;
    }
    DT_Find rec;
    Dos_ScanDir* child_dir = Dos_ScanEnter(dir, sub, &rec);
    if (!child_dir) continue;  // unreadable, pseudo file system, loop
    DT_Node* node = DT_NewNode();
    if (!node) {
      // Out of memory: this directory is shown without subdirectories.
      g_out_of_memory = true;
      Dos_ScanClose(child_dir);
      DT_FreeTree(first);
      return nullptr;
    }
    *node->find = rec;
    node->parent = parent;
    ++g_count;
    node->child = ScanDir(child_dir, node, len);
    Dos_ScanClose(child_dir);
    if (DT_Max_X < DT_X) DT_Max_X = DT_X;
    DT_X -= 16;
    if (DT_X < 5) DT_X = 5;
    if (last) {
      last->next = node;
      node->prev = last;
      ++DT_Rows;
    } else {
      first = node;
    }
    last = node;
  }
  return first;
}

}  // namespace

// The current directory's subdirectories (the walk entry the protect code
// and the tests can use on their own).
DT_Node* DT_ScanDir(DT_Node* parent) {
  std::string cwd;
  if (Dos_GetCwd(-1, &cwd)) return nullptr;
  Dos_ScanDir* dir = Dos_ScanOpen(cwd.c_str(), nullptr);
  if (!dir) return nullptr;
  DT_Node* first = ScanDir(dir, parent, cwd.size());
  Dos_ScanClose(dir);
  return first;
}

bool DT_ScanBelow(DT_Node* node) {
  char path[kPathSize];
  if (!DT_makepath(node, path)) return false;
  Dos_ScanDir* dir = Dos_ScanOpen(path, nullptr);
  if (!dir) return false;
  DT_FreeTree(node->child);
  node->child = nullptr;
  // The layout counters belong to the tree windows; this tree gets none.
  int32_t x = DT_X, max_x = DT_Max_X, rows = DT_Rows;
  g_count = 0;
  g_too_long = 0;
  g_out_of_memory = false;
  node->child = ScanDir(dir, node, std::strlen(path));
  Dos_ScanClose(dir);
  DT_X = x, DT_Max_X = max_x, DT_Rows = rows;
  DT_SortTree(node);
  if (DT_Drive* drive = DT_DriveOf(path[0])) {
    drive->count += g_count;
    drive->too_long += g_too_long;
  }
  return !g_out_of_memory;
}

void DT_ScanDrive(DT_Drive* drive) {
  if (!drive) return;
  int letter = drive->name[0] - 'A';
  if (Dos_GetDisk() != letter) Dos_SelectDisk(letter);
  if (Dos_GetDisk() != letter) return;
  if (Dos_ChDir("\\")) return;
  if (drive->root) {
    if (DT_Lookup_Root == drive->root) DT_Lookup_Root = nullptr;
    DT_FreeTree(drive->root);
    drive->root = nullptr;
  }
  DT_Node* root = DT_NewNode();
  if (!root) return;
  std::memcpy(root->find->name, drive->name, 3);
  Scan_Info info{};
  std::memcpy(info.drive, drive->name, sizeof info.drive);
  info.slot = &g_notice_slot;
  if (Scan_Progress) {
    info.open = 1;
    Scan_Progress(&info);
  }
  DT_Max_X = 0;
  DT_X = -11;
  DT_Rows = 1;
  g_count = 1;
  g_too_long = 0;
  g_out_of_memory = false;
  root->child = DT_ScanDir(root);
  if (!root->child) {
    DT_Max_X = 11;
    DT_Rows = 1;
  }
  drive->root = root;
  drive->width = DT_Max_X;
  drive->height = DT_Rows + 3;
  drive->count = g_count;
  drive->too_long = g_too_long;
  if (Scan_Progress) {
    info.open = 0;
    Scan_Progress(&info);
  }
  // Back to the directory last changed to.
  if (Cur_Path[0]) {
    int cur = std::toupper(static_cast<unsigned char>(Cur_Path[0])) - 'A';
    if (cur != letter) {
      Dos_SelectDisk(cur);
      if (Dos_GetDisk() != cur) return;
    }
    Dos_ChDir(Cur_Path);
  }
}
