#pragma once
// Tree windows: a directory tree drawn with line characters as a kit menu,
// one item per directory, walked through a 13 x 73 view with a path strip.
#include <cstdint>

#include "kit/menu.h"
#include "kit/window.h"
#include "tree/container_tree.h"
#include "tree/dir_tree.h"
#include "tree/file_list.h"
#include "tree/selection_list.h"
#include "ui/key_lines.h"

constexpr int kTreeViewRows = 13;
constexpr int kTreeViewCols = 73;
constexpr const char* kRootText = " \\(ROOT) ";
constexpr const char* kPathNotFound = "Path NOT Found!";

// Roles of the nine tree and file-list attributes (Tree_Attrs).
constexpr int kTA_Highlight = 0;  // highlight bar, path strip
constexpr int kTA_Lines = 1;      // connectors, rules, sizes and dates
constexpr int kTA_Normal = 2;     // items
constexpr int kTA_Attribute = 3;  // files with attribute bits
constexpr int kTA_Mark = 4;       // marked files
constexpr int kTA_HomeMark = 5;   // the home directory in a tree
constexpr int kTA_Title = 6;      // operation title in the title window
constexpr int kTA_Prompt = 7;     // prompt in the title window

// Screen places of the tree view and the path strip.
constexpr int kTreeViewRow = 7, kTreeViewCol = 3;
constexpr int kStripRow = 21, kStripCol = 3;

// Lays out a tree of DT_Node or CT_Node records into a new menu of at least
// view_rows x view_cols; items in normal, connectors in lines. Null when the
// window or an item cannot be made (kit error set).
Menu DT_LayoutTree(DT_Node* root, int rows, int cols, int view_rows, int view_cols, uint16_t normal,
                   uint16_t highlight, uint16_t lines);
Menu CT_LayoutTree(CT_Node* root, int rows, int cols, int view_rows, int view_cols, uint16_t normal,
                   uint16_t highlight, uint16_t lines);

// The node drawn at an item's place of a tree window, or null.
DT_Node* DT_ItemNode(Menu m, int row, int col);
CT_Node* CT_ItemNode(Menu m, int row, int col);

// Builds the drive's tree window and stores it in the drive (its window is
// the menu's, and destroying it releases the menu); on failure the drive's
// window stays null.
void DT_BuildTreeWindow(DT_Drive* drive, int view_rows, int view_cols, uint16_t normal,
                        uint16_t highlight, uint16_t lines);
// The menu of a tree window stored in a DT_Drive, or null.
Menu DT_TreeMenu(DT_Drive* drive);
// Installs the tree window hooks of the directory tree model
// (DT_Build_Window with the configured colours, DT_Unmark_Item).
void DT_WireTreeWindow();

// Lets the user walk the drive's tree and choose a directory. Starts on
// Cur_Path's directory when it is on this drive, shows the home directory in
// home_mark. The chosen node, or null after Esc or when the windows are
// missing (kit error 3) or cannot be shown. key_line: the row 24 it shows,
// kKeysTreeBack where no drive menu came before it.
DT_Node* DT_RunTree(DT_Drive* drive, Window strip, const Win_Loc* tree_loc,
                    const Win_Loc* strip_loc, int view_rows, int view_cols,
                    const Win_Border* border, uint16_t home_mark, int read_options,
                    int key_line = kKeysDriveTree);
// The same for a container tree; starts on the root and marks nothing.
CT_Node* CT_RunTree(CT_Tree* tree, Window strip, const Win_Loc* tree_loc, const Win_Loc* strip_loc,
                    int view_rows, int view_cols, const Win_Border* border, int read_options);

// Writes the operation title (row 1, column 2) and the prompt (row 1,
// column 16) into the title window; a null text is left out.
void DT_WriteTitles(const char* title, const char* prompt);

// Stand-alone chooser: title window, tree of drive (null: Cur_Path's drive)
// and, with Opt_FT, the file list of the chosen directory in *pFNode.
// flags: kFT_KeepMarks, kFT_Single; limit < 1: all files. A Sel_List (the
// caller's), or null after Esc.
Sel_List* DirTreeWin(const char* title, const char* prompt, DT_Drive* drive, int Opt_FT,
                     FNode** pFNode, int flags, int limit, int columns);
