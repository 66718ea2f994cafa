/*
 * Hands out zeroed memory from libsodium for secrets, locked against swapping where the system
 * allows it. A header in front of each block records its size and whether the lock held, so only
 * pointers from Secret_Alloc may go to Secret_Free.
 */
#include "container/secret_buffer.h"

#include <sodium.h>

#include <cstdint>
#include <cstring>

namespace {

// The size is kept in front of the block so that free can unlock it.
struct Header {
  size_t size;
  int locked;
};
constexpr size_t kHeader = 16;
static_assert(sizeof(Header) <= kHeader);

}  // namespace

void* Secret_Alloc(size_t n) {
  if (sodium_init() < 0) return nullptr;
  auto* base = static_cast<uint8_t*>(sodium_malloc(n + kHeader));
  if (!base) return nullptr;
  std::memset(base, 0, n + kHeader);
  Header h{n, sodium_mlock(base, n + kHeader) == 0 ? 1 : 0};
  std::memcpy(base, &h, sizeof h);
  return base + kHeader;
}

void Secret_Free(void* p) {
  if (!p) return;
  uint8_t* base = static_cast<uint8_t*>(p) - kHeader;
  Header h;
  std::memcpy(&h, base, sizeof h);
  // sodium_munlock also zeroes the block, so just the unlocked case needs its own wipe.
  if (h.locked)
    sodium_munlock(base, h.size + kHeader);
  else
    sodium_memzero(base, h.size + kHeader);
  sodium_free(base);
}

void Secret_Wipe(void* p, size_t n) {
  if (p) sodium_memzero(p, n);
}
