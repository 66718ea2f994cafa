/*
 * Turns a path into the same kind of selection the menus produce. The full path is classified as
 * root, directory or file; the first two share a helper that also scans the tree below, while a
 * file gets its parent's node and a one-entry array.
 */
#include "tree/selection_path.h"

#include <cstring>
#include <new>
#include <string>

#include "container/records.h"
#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_find.h"
#include "tree/dir_tree.h"
#include "tree/file_list.h"

namespace {

constexpr uint8_t kAnyEntry = kDosAttrHidden | kDosAttrSystem | kDosAttrDirectory;

Sel_List* Directory(const std::string& path, uint8_t kind_value, uint8_t* kind) {
  DT_Node* node = DT_AddPath(path.c_str());
  if (!node || !DT_ScanBelow(node)) return nullptr;
  Sel_List* sel = Sel_New(node);
  // The caller's kind is written only once the record exists, so a failure leaves it untouched.
  if (sel) *kind = kind_value;
  return sel;
}

}  // namespace

Sel_List* Sel_FromPath(const char* dos_path, uint8_t* kind) {
  std::string full;
  if (!dos_path || !kind || Dos_FullPath(dos_path, &full) || full.size() < 3) return nullptr;
  if (full.size() == 3) return Directory(full, CFS_KIND_DRIVE, kind);
  Dos_FindRec rec{};
  if (Dos_FindFirst(full.c_str(), kAnyEntry, &rec)) return nullptr;
  Dos_FindClose(&rec);
  if (rec.attrib & kDosAttrDirectory) return Directory(full, CFS_KIND_TREE, kind);
  size_t slash = full.rfind('\\');
  std::string dir = full.substr(0, slash == 2 ? 3 : slash);
  DT_Node* node = DT_AddPath(dir.c_str());
  if (!node) return nullptr;
  auto* entry = new (std::nothrow) FT_Entry{};
  auto** files = new (std::nothrow) FT_Entry*[1];
  Sel_List* sel = entry && files ? Sel_New(node) : nullptr;
  if (!sel) {
    delete entry;
    delete[] files;
    return nullptr;
  }
  // One byte less than the field is copied; the zeroed entry supplies the terminating null.
  std::memcpy(entry->name, rec.name, sizeof entry->name - 1);
  entry->attribute = rec.attrib;
  entry->size = rec.size;
  entry->date = rec.date;
  files[0] = entry;
  sel->files = files;
  sel->count = 1;
  *kind = CFS_KIND_FILE;
  return sel;
}
