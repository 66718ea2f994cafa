/*
 * Keeps one global table in which states[k] is the cipher state before block k, filled on demand
 * and without gaps. CFS_State_Prepare must run before each new content, as it drops the states of
 * the last one.
 */
#include "container/state_table.h"

#include <cstdlib>

CFS_State_Table CFS_States;

void CFS_State_Release() {
  std::free(CFS_States.states);
  CFS_States = CFS_State_Table{};
}

bool CFS_State_Prepare(uint32_t size) {
  CFS_State_Release();
  uint32_t capacity = size / kCfsBlock;
  if (capacity < 1) capacity = 1;
  auto* states = static_cast<CFS_Cipher_State*>(std::malloc(sizeof(CFS_Cipher_State) * capacity));
  if (!states && capacity > kStateTableFallback) {
    capacity = kStateTableFallback;
    states = static_cast<CFS_Cipher_State*>(std::malloc(sizeof(CFS_Cipher_State) * capacity));
  }
  if (!states) return false;
  CFS_States.states = states;
  CFS_States.capacity = capacity;
  return true;
}

CFS_Cipher_State CFS_State_At(uint32_t offset) {
  CFS_State_Table& t = CFS_States;
  uint32_t k = offset / kCfsBlock;
  if (k < t.filled) return t.states[k];
  CFS_Cipher_State s;
  uint32_t index;
  if (t.filled == 0) {
    s = CFS_Initial_State();
    if (t.capacity > 0) t.states[t.filled++] = s;
    index = 0;
  } else {
    index = t.filled - 1;
    s = t.states[index];
  }
  // With 300 bytes the capacity is 2, so block 2 is reached by one step from states[1] and is not
  // stored.
  for (; index < k; ++index) {
    CFS_Step(&s);
    if (t.filled < t.capacity && t.filled == index + 1) t.states[t.filled++] = s;
  }
  return s;
}
