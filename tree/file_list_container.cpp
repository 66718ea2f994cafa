/*
 * Reads a container directory's stored files by walking its records with a visitor. One visitor
 * turns each record into a list entry, the other stops at a given name and remembers where its
 * record lies. Both start from a walker placed at the directory's file count, and neither sorts
 * what it meets.
 */
#include <cstring>
#include <new>

#include "container/container_walk.h"
#include "container/open_container.h"
#include "container/records.h"
#include "tree/container_tree.h"
#include "tree/file_list.h"
#include "tree/file_list_parts.h"

namespace {

// A walker at the directory's file count, bounded by the end of the body.
CFS_Walker At_File_Count(const CT_Node* node, const CFS_Container* container) {
  // Position 0 stands for the directory whose file count directly follows the container header;
  // for others the count follows the directory's own entry.
  int64_t at = node->position != 0 ? node->position + kDirEntrySize : kHeaderSize;
  CFS_Walker w = CFS_Container_Walker(container, at);
  // Like the tree, a damaged legacy directory lists the files before the damage.
  w.counts_first = false;
  return w;
}

class List_Builder final : public CFS_Walk_Visitor {
 public:
  explicit List_Builder(FNode* list) : list_(list) {}
  bool File(const CFS_File_Entry& entry, int64_t, int) override {
    // Past the list's limit the files are only counted, for the line that says so.
    if (list_->count >= kFT_MaxFiles) {
      ++left_out;
      return true;
    }
    if (!FT_Append(list_, &tail_, entry.name, entry.attrib, entry.size, entry.date)) {
      out_of_memory = true;
      // The flag tells the caller that the walk ended for want of memory, not at the end of the
      // files.
      return false;
    }
    return true;
  }
  bool out_of_memory = false;
  int32_t left_out = 0;

 private:
  FNode* list_;
  FT_Entry* tail_ = nullptr;
};

class Name_Finder final : public CFS_Walk_Visitor {
 public:
  explicit Name_Finder(const char* name) : name_(name) {}
  bool File(const CFS_File_Entry& entry, int64_t entry_pos, int) override {
    if (std::strcmp(entry.name, name_) != 0) return true;
    found = entry;
    // This is where the record starts; the file's content begins kFileEntrySize bytes later.
    found_at = entry_pos;
    return false;
  }
  CFS_File_Entry found;
  int64_t found_at = -1;

 private:
  const char* name_;
};

}  // namespace

FNode* CFS_File_List(CT_Node* node, const CFS_Container* container, int columns) {
  if (!node || !container) {
    KT_SetError(kErrBadWindow);
    return nullptr;
  }
  FNode* list = FT_NewList(node, columns);
  if (!list) return nullptr;
  list->in_container = 1;
  List_Builder builder(list);
  CFS_Walker w = At_File_Count(node, container);
  w.visitor = &builder;
  CFS_Walk_Files(&w, 0);
  if (builder.out_of_memory) {
    // The window is not built yet, so the entries and the record are all there is to release.
    FT_FreeEntries(list);
    delete list;
    return nullptr;
  }
  list->left_out = builder.left_out;
  return list;
}

std::unique_ptr<CFS_File_Entry> CFS_Find_Entry(CT_Node* node, const CFS_Container* container,
                                               const char* name) {
  if (!node || !container || !name) return nullptr;
  Name_Finder finder(name);
  CFS_Walker w = At_File_Count(node, container);
  w.visitor = &finder;
  CFS_Walk_Files(&w, 0);
  // A negative found_at means no name matched. A failed seek also gives null, since callers expect
  // the stream to stand at the content.
  if (finder.found_at < 0 || fseeko(w.stream, finder.found_at + kFileEntrySize, SEEK_SET) != 0)
    return nullptr;
  return std::make_unique<CFS_File_Entry>(finder.found);
}
