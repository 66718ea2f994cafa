#include <cstring>
#include <new>

#include "container/records.h"
#include "tree/container_tree.h"
#include "tree/file_list.h"
#include "tree/file_list_parts.h"

namespace {

// Puts the stream at the directory's file count and reads it.
bool SeekFileCount(const CT_Node* node, FILE* stream, uint16_t* count) {
  long at = node->position != 0 ? static_cast<long>(node->position) + kDirEntrySize : kHeaderSize;
  return std::fseek(stream, at, SEEK_SET) == 0 && CFS_Read_Count(stream, count);
}

}  // namespace

FNode* CFS_File_List(CT_Node* node, FILE* stream, int columns) {
  if (!node || !stream) {
    KT_SetError(kErrBadWindow);
    return nullptr;
  }
  FNode* list = FT_NewList(node, columns);
  if (!list) return nullptr;
  list->in_container = 1;
  uint16_t count = 0;
  if (!SeekFileCount(node, stream, &count)) return list;
  FT_Entry* tail = nullptr;
  for (unsigned i = 0; i < count && list->count < kFT_MaxFiles; ++i) {
    CFS_File_Entry entry;
    if (!CFS_Read_File_Entry(stream, &entry)) break;
    if (std::fseek(stream, entry.size, SEEK_CUR) != 0) break;
    if (!FT_Append(list, &tail, entry.name, entry.attrib, entry.size, entry.date)) {
      FT_FreeEntries(list);
      delete list;
      return nullptr;
    }
  }
  return list;
}

std::unique_ptr<CFS_File_Entry> CFS_Find_Entry(CT_Node* node, FILE* stream, const char* name) {
  uint16_t count = 0;
  if (!node || !stream || !name || !SeekFileCount(node, stream, &count) || count == 0)
    return nullptr;
  auto entry = std::make_unique<CFS_File_Entry>();
  for (unsigned i = 0; i < count; ++i) {
    if (!CFS_Read_File_Entry(stream, entry.get())) break;
    if (std::strcmp(entry->name, name) == 0) return entry;
    if (std::fseek(stream, entry->size, SEEK_CUR) != 0) break;
  }
  return nullptr;
}
