#include "platform/secret/secret_buffer.h"

#include <sodium.h>

#include <cstring>

// sodium_malloc places the block so that it ends where its guard page
// begins, locks it against swapping and keeps it out of core dumps; it
// records the size itself, so the block is returned as it comes and nothing
// sits between its end and the guard page.

void* Secret_Alloc(size_t n) {
  if (sodium_init() < 0) return nullptr;
  void* p = sodium_malloc(n);
  if (p) std::memset(p, 0, n);
  return p;
}

void Secret_Free(void* p) {
  // sodium_free wipes the block and unlocks it.
  if (p) sodium_free(p);
}

void Secret_Wipe(void* p, size_t n) {
  if (p) sodium_memzero(p, n);
}
