/*
 * Creates, fills and releases file lists. A disk list is made by entering the directory and
 * appending each match of a DOS search, so the entries stand in search order until sorted.
 * FT_NewList and FT_Append also serve lists filled from other sources.
 */
#include <cstring>
#include <new>
#include <string>

#include "kit/window.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_path.h"
#include "tree/dir_tree.h"
#include "tree/file_list.h"
#include "tree/file_list_parts.h"

namespace {

// Plain files, hidden and system ones included; no directories, no label.
constexpr uint8_t kPlainFiles = 0x06;

}  // namespace

void FT_FreeEntries(FNode* list) {
  if (!list) return;
  FT_Entry* e = list->first;
  while (e) {
    FT_Entry* next = e->next;
    delete e;
    e = next;
  }
  // Clearing the head and the count leaves a valid empty list that can be freed again.
  list->first = nullptr;
  list->count = 0;
}

void FT_FreeList(FNode* list) {
  if (!list) return;
  FT_FreeEntries(list);
  if (list->window) MN_Destroy(list->window);
  delete list;
}

FT_Entry* FT_Append(FNode* list, FT_Entry** tail, const char* name, uint8_t attribute, int32_t size,
                    uint16_t date) {
  FT_Entry* e = new (std::nothrow) FT_Entry{};
  if (!e) return nullptr;
  // Copies at most 12 characters; the entry was zeroed, so the thirteenth byte stays NUL.
  std::strncpy(e->name, name, sizeof e->name - 1);
  e->attribute = attribute;
  e->size = size;
  e->date = date;
  // A null tail means the list is still empty, so the caller must start with one and pass the same
  // variable each time.
  if (*tail)
    (*tail)->next = e;
  else
    list->first = e;
  *tail = e;
  ++list->count;
  return e;
}

FNode* FT_NewList(void* dir, int columns) {
  if (!dir) {
    KT_SetError(kErrBadWindow);
    return nullptr;
  }
  if (columns != 2 && columns != 4) {
    KT_SetError(kErrBadColumns);
    return nullptr;
  }
  FNode* list = new (std::nothrow) FNode{};
  if (!list) return nullptr;
  list->dir = dir;
  list->columns = static_cast<int16_t>(columns);
  return list;
}

FNode* FT_ReadDir(DT_Node* dir, int columns, const char* suffix) {
  FNode* list = FT_NewList(dir, columns);
  if (!list) return nullptr;
  char path[kPathSize];
  // A directory we cannot enter has nothing to list from here.
  if (!DT_makepath(dir, path) || DT_GoTo(path)) return list;

  // A suffix of ".CLF" gives the pattern "*.CLF".
  std::string pattern = suffix ? std::string("*") + suffix : std::string("*.*");
  Dos_FindRec rec{};
  FT_Entry* tail = nullptr;
  for (int rc = Dos_FindFirst(pattern.c_str(), kPlainFiles, &rec); rc == 0;
       rc = Dos_FindNext(&rec)) {
    // Past what the list holds the files are only counted, for the
    // closing line.
    if (list->count == kFT_MaxFiles) {
      ++list->left_out;
      continue;
    }
    if (!FT_Append(list, &tail, rec.name, rec.attrib, rec.size, rec.date)) {
      // The search is still open when memory runs out halfway, so close it before dropping the
      // partial list.
      Dos_FindClose(&rec);
      FT_FreeEntries(list);
      delete list;
      return nullptr;
    }
  }
  return list;
}
