#pragma once
// What unprotect can rebuild of a stored tree, as one rule: unprotect checks
// it before it writes anything, and verify with it, so a container verify
// calls sound is one unprotect restores whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "container/container_walk.h"

struct CFS_Container;

enum class CFS_Unrestorable {
  kNone = 0,
  kBadName,      // the entry's name is no DOS 8.3 name
  kDevice,       // it names a device
  kBadHostName,  // its host name could not stay in the directory restored to
  kTwice,        // another entry of the same directory comes back under the same name
  kFileAndDir,   // ... one a file, the other a directory
  kTooDeep,      // its directory's DOS path could not take it within 259 bytes
};

struct CFS_Restore_Refusal {
  CFS_Unrestorable why = CFS_Unrestorable::kNone;
  std::string name;  // the entry's DOS name
  std::string path;  // its stored path in DOS names, "TOP\SUB\A.TXT"
};

// The refusal of one entry by its own names (kBadName, kDevice,
// kBadHostName), or kNone. host: the host name kept with it, "" for none.
CFS_Unrestorable CFS_Entry_Refusal(const char* dos_name, const std::string& host);

// The host name an entry comes back under: the one kept, or the name a new
// file of its DOS name gets.
std::string CFS_Restored_Leaf(const char* dos_name, const std::string& host);

struct CFS_Restore_Check {
  std::vector<CFS_Restore_Refusal> refusals;  // in stored order
  int64_t content = 0;                        // bytes of all stored contents
  CFS_Walk_Error walk_error = CFS_WALK_OK;    // when the body could not be walked
};

// Walks the body of an opened container as restored into a directory whose
// DOS path ("C:\", "D:\X") is dir_path_length bytes long. True when every
// entry can be restored; the stream is put back at the body's start.
bool CFS_Check_Restorable(const CFS_Container* container, size_t dir_path_length,
                          CFS_Restore_Check* check);

// "TOP\SUB\A.TXT is stored twice in one directory" and the like (a name
// refused for itself is named by its DOS name alone, as it always was).
std::string CFS_Restore_Refusal_Text(const CFS_Restore_Refusal& refusal);
