#pragma once
// File lists: the plain files of one directory (on disk or stored in a
// container), their list window and the marking of files in it.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "container/records.h"
#include "kit/menu.h"
#include "kit/window.h"
#include "tree/selection_list.h"

struct DT_Node;
struct CT_Node;
struct CFS_Container;

// File-list format: 4 = names in four columns, 2 = name, size and date.
inline int16_t List_Columns = 4;

// One file of a list.
struct FT_Entry {
  char name[13];  // as DOS gives it: upper case, NUL-terminated
  uint8_t attribute;
  int32_t size;
  uint16_t date;  // DOS packed: day 0-4, month 5-8, years since 1980 9-15
  uint8_t marked;
  int32_t row;  // position of the file's item in the list window
  int32_t col;
  FT_Entry* next;
};

// The file list of one directory.
struct FNode {
  void* dir;  // DT_Node* for a disk list, CT_Node* for a container list
  FT_Entry* first;
  Menu window;  // null until built
  int16_t count;
  int16_t columns;  // 4: names only; 2: name, size and date
  // Not part of the record's old layout: which kind of node dir is, and
  // how many files of the directory the list could not hold.
  int16_t in_container;
  int32_t left_out;
};

// Flags of the file-list run.
constexpr int kFT_KeepMarks = 0x01;
constexpr int kFT_Single = 0x02;

// Minimum rows of a list window (the view height).
constexpr int kFT_ViewRows = 13;
constexpr int kFT_Width = 76;

// Reads the plain files (hidden and system ones too) of a disk directory in
// DOS order, restricted to names ending in suffix when one is given. Changes
// to the directory. Null on a bad argument (kit error 3 or 14) or when
// memory runs out; an empty list is still a list.
FNode* FT_ReadDir(DT_Node* dir, int columns, const char* suffix);
// Sorts the entries by name (plain byte order).
void FT_SortList(FNode* list);
// Creates the list window with its header, items and closing line.
// 0, or -1 after printing the kit's error on standard output.
int FT_BuildWindow(FNode* list, int min_rows, uint16_t normal, uint16_t highlight,
                   uint16_t attribute, uint16_t lines);
// Lets the user mark files. flags: kFT_KeepMarks, kFT_Single. A new
// Sel_List pointing at the list's marked entries, or null.
Sel_List* FT_RunList(FNode* list, Window strip, const Win_Loc* list_loc, const Win_Loc* strip_loc,
                     int view_rows, int view_cols, const Win_Border* border, uint16_t mark,
                     int limit, int flags, int read_options);
// Releases the entries, destroys the window and releases the record.
void FT_FreeList(FNode* list);
// Releases the entries of a list only.
void FT_FreeEntries(FNode* list);

// The stored files of a container directory, in stored order, read no
// further than the end of the body; null on a bad argument (kit error 3 or
// 14) or when memory runs out.
FNode* CFS_File_List(CT_Node* node, const CFS_Container* container, int columns);
// The decoded 22-byte record of the stored file named name (exact case),
// with the container's stream at its content; null when there is none.
std::unique_ptr<CFS_File_Entry> CFS_Find_Entry(CT_Node* node, const CFS_Container* container,
                                               const char* name);

// Kit error for a column count other than 2 or 4.
constexpr int kErrBadColumns = 14;
