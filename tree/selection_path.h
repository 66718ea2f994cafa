#pragma once
// A selection made from a path, without the menus (the command line): what
// the protect operations are given when the user named the source.
#include <cstdint>

#include "tree/selection_list.h"

// dos_path names a file, a directory or a drive's root. A file gives its
// directory's node with that file chosen (kind CFS_KIND_FILE); a directory
// gives its node with the tree below it scanned (CFS_KIND_TREE); a root
// gives the drive's root with the whole drive scanned (CFS_KIND_DRIVE).
// Only the chain of directories down to the path enters the drive's tree
// (DT_AddPath). Null when the path names nothing or cannot be read; release
// with CFS_FreeSel.
Sel_List* Sel_FromPath(const char* dos_path, uint8_t* kind);
