#pragma once
// States in force before each 128-byte block of one legacy content, so the
// viewer can start decoding at any block without decoding from the start.
#include <cstdint>

#include "container/legacy_transform.h"

struct CFS_State_Table {
  CFS_Cipher_State* states = nullptr;
  uint32_t capacity = 0;
  uint32_t filled = 0;
};

// The program's one table (the viewer's).
extern CFS_State_Table CFS_States;

// Capacity of a table that is cut down because memory is short.
constexpr uint32_t kStateTableFallback = 2000;

// Ready for one content of size bytes; false when no table could be had.
bool CFS_State_Prepare(uint32_t size);
// State in force just before the block holding offset. Block indexes are
// 32-bit, so contents of any size up to 2^31 bytes work; past the capacity
// the states are recomputed from the last stored one.
CFS_Cipher_State CFS_State_At(uint32_t offset);
void CFS_State_Release();
