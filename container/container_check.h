#pragma once
// Checks a whole container before anything of it is trusted: for the secure
// format the check value over everything before it (container/check_value.h), the body's
// structure and the name table; for the legacy format, which carries no
// check value, the structure only (the body must end exactly at the end).
// The container must have been opened (CFS_Unlock or CFS_Open_Container).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "container/container_walk.h"

enum CFS_Check_Status {
  CFS_CHECK_OK = 0,
  CFS_CHECK_NOT_OPEN,   // no container opened
  CFS_CHECK_IO,         // read or seek failed
  CFS_CHECK_TOO_SHORT,  // not even a header and check value
  CFS_CHECK_BAD_MAC,    // changed, damaged, cut or extended
  CFS_CHECK_BAD_BODY,   // see walk_error
  CFS_CHECK_BAD_NAMES,  // name table does not match the entries
  CFS_CHECK_TRAILING,   // bytes after the legacy body
  CFS_CHECK_STOPPED,    // CFS_Check_Watch asked to stop
};

// Told how far the check value's pass over a secure container has come
// (bytes of total) after each read, so a user interface can show it and
// offer to stop; false stops the check. Told done = -1 when the pass is
// over, whatever its end. Null: nobody watches.
inline bool (*CFS_Check_Watch)(int64_t done, int64_t total) = nullptr;

struct CFS_Check_Result {
  CFS_Check_Status status = CFS_CHECK_OK;
  CFS_Walk_Error walk_error = CFS_WALK_OK;
  int64_t body_end = 0;                 // where the body ends (the name table, if any)
  uint32_t entries = 0;                 // file and directory entries in the body
  std::vector<std::string> host_names;  // secure format: one per entry, in order
};

// The stream's position is put back afterwards.
bool CFS_Check_Container(FILE* stream, CFS_Check_Result* result);
const char* CFS_Check_Text(CFS_Check_Status status);
