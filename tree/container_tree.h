#pragma once
// The directory tree stored in a container, read for browsing and choosing.
// Siblings keep their stored order (container trees are not sorted).
#include <cstdint>
#include <cstdio>

#include "kit/menu.h"

struct CFS_Container;

struct CT_Node {
  char name[14];     // the root of a whole-drive container is " \(ROOT) "
  int64_t position;  // offset of the directory's 18-byte record; 0 for a drive root
  int32_t row;       // position of the node's item in the tree window
  int32_t col;
  CT_Node* parent;
  CT_Node* child;  // first subdirectory
  CT_Node* prev;
  CT_Node* next;
};

struct CT_Tree {
  CT_Node* root;
  Menu window;     // the tree window, null until built
  int32_t width;   // columns the tree needs
  int32_t height;  // rows the tree needs plus 3
};

// Set by CT_LoadTree when the container holds a single file (no tree).
inline int16_t CT_Single_File = 0;

// Reads the stored tree of the opened container up to the end of its body
// into *tree (allocated when null, its old nodes released otherwise) and
// builds its window. True when a window exists.
bool CT_LoadTree(CT_Tree** tree, const CFS_Container* container);
// The same without the window, for printing from the command line: true
// when a tree was read.
bool CT_ReadTree(CT_Tree** tree, const CFS_Container* container);
// Creates the tree window (view rows/cols at least) in the given colours;
// false when the window or an item could not be made.
bool CT_BuildWindow(CT_Tree* tree, int view_rows, int view_cols, uint16_t normal,
                    uint16_t highlight, uint16_t lines);
// The path of a node: the root's name, then "\NAME" per level ("\" alone for
// the root). Into out (kPathSize bytes); null without out or when too long.
char* CT_makepath(CT_Node* node, char* out);
// The node drawn at (row, col) below root, or null.
CT_Node* CT_FindAt(CT_Node* root, int row, int col);
// Releases node, its descendants and its following siblings.
void CT_FreeTree(CT_Node* node);
// Releases the nodes, the window and the record; clears *tree.
void CT_Release(CT_Tree** tree);
