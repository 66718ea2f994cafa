#pragma once
#include <cstdint>

#include "kit/window.h"
#include "platform/dos/dos_find.h"

// The drive table and the directory tree of each drive, built once by
// scanning the disk and kept until DT_FreeAll.

// A directory's own search record, as DOS returned it (44 bytes).
using DT_Find = Dos_FindRec;

struct DT_Node {
  DT_Find* find;
  DT_Node* parent;
  DT_Node* child;  // first subdirectory
  DT_Node* prev;
  DT_Node* next;
  int32_t row;  // position of the node's item in its tree window
  int32_t col;
};

struct DT_Drive {
  char name[4];  // "C:"
  DT_Node* root;
  Window window;
  int32_t width;   // columns the tree needs
  int32_t height;  // rows the tree needs plus 3
  int32_t count;   // directories in the tree, the root among them
  // Directories the scan left out because their paths would pass 260 bytes.
  int32_t too_long;
};

constexpr int kDT_MaxDrives = 26;
inline DT_Drive DT_Drives[kDT_MaxDrives] = {};
inline int16_t DT_Drive_Count = 0;
// The root of the tree DT_FindAt searches.
inline DT_Node* DT_Lookup_Root = nullptr;
// Layout counters of a scan: running column, largest column, rows.
inline int32_t DT_X = 0;
inline int32_t DT_Max_X = 0;
inline int32_t DT_Rows = 0;

// What the scan notice is told: the drive, whether the scan starts (1) or has
// ended (0), and a place where the notice keeps its window between the calls.
struct Scan_Info {
  char drive[4];
  int16_t open;
  void** slot;
};
inline void (*Scan_Progress)(Scan_Info* info) = nullptr;

// Builds a drive's tree window (view rows, view columns); the tree window
// code installs it. Returns true when the drive has a window afterwards.
inline bool (*DT_Build_Window)(DT_Drive* drive, int view_rows, int view_cols) = nullptr;

int DT_InitDrives();
void DT_ScanDrive(DT_Drive* drive);
// The subdirectories of the current directory as a sibling list under parent.
DT_Node* DT_ScanDir(DT_Node* parent);
void DT_SortTree(DT_Node* root);
// Without scanning a whole drive (the command line): puts the chain of
// directories from the drive's root down to dos_path into the drive's tree,
// each in its place among siblings already there, and returns the last;
// null when a directory of the path cannot be entered. A tree built so is
// partial: DT_Prepare takes it as scanned.
DT_Node* DT_AddPath(const char* dos_path);
// Scans the subdirectories below node afresh (sorted, as a drive scan gives
// them), in place of the children it had. False when the directory cannot
// be read or memory ran out (the tree below it is then incomplete).
bool DT_ScanBelow(DT_Node* node);
// Scans the drive of `path` (or `drive`) when needed and builds its tree
// window; true when the drive now has one.
bool DT_Prepare(const char* path);
bool DT_Prepare(DT_Drive* drive);
// The node's full path ("C:\\WORK\\SRC") written into out (kPathSize bytes);
// out, or null when there is no node or buffer or the path does not fit.
char* DT_makepath(DT_Node* node, char* out);
DT_Node* DT_FindPath(const char* path);
DT_Node* DT_FindAt(int row, int col);
void DT_FreeTree(DT_Node* node);
// A zeroed node with its zeroed search record (node->find), kept together
// so a large tree costs little; null when memory runs out.
DT_Node* DT_NewNode();
// Releases one node and its search record, not its children or siblings.
void DT_DeleteNode(DT_Node* node);
void DT_FreeAll();
void DT_DropWindows();
int DT_ChangeDir(const char* path);
int DT_GoTo(const char* path);
void DT_SetHome(const char* path);
// The current DOS directory written into buffer (kPathSize bytes); buffer,
// or null.
char* DT_GetCwd(char* buffer);

// The drive record of a drive letter (either case), or null.
DT_Drive* DT_DriveOf(char letter);
// Restores a tree item's normal colour (the tree window installs it; used
// by DT_SetHome for the old home directory).
inline void (*DT_Unmark_Item)(DT_Drive* drive, DT_Node* node) = nullptr;
