#include "platform/secret/secret_buffer.h"

#include <sodium.h>

#include <cstdint>
#include <cstring>

namespace {

// Kept just in front of the returned block, which is 64-byte aligned (hash
// states need it), so that free finds the allocation and unlocks it.
struct Header {
  size_t offset;  // from the allocation's start to the block
  size_t total;   // bytes allocated
  int locked;
};
constexpr size_t kAlign = 64;

}  // namespace

void* Secret_Alloc(size_t n) {
  if (sodium_init() < 0) return nullptr;
  size_t total = n + sizeof(Header) + kAlign;
  auto* base = static_cast<uint8_t*>(sodium_malloc(total));
  if (!base) return nullptr;
  std::memset(base, 0, total);
  uintptr_t at = reinterpret_cast<uintptr_t>(base) + sizeof(Header);
  at = (at + kAlign - 1) & ~(uintptr_t{kAlign} - 1);
  auto* block = reinterpret_cast<uint8_t*>(at);
  Header h{static_cast<size_t>(block - base), total, sodium_mlock(base, total) == 0 ? 1 : 0};
  std::memcpy(block - sizeof(Header), &h, sizeof h);
  return block;
}

void Secret_Free(void* p) {
  if (!p) return;
  auto* block = static_cast<uint8_t*>(p);
  Header h;
  std::memcpy(&h, block - sizeof(Header), sizeof h);
  uint8_t* base = block - h.offset;
  if (h.locked)
    sodium_munlock(base, h.total);  // wipes too
  else
    sodium_memzero(base, h.total);
  sodium_free(base);
}

void Secret_Wipe(void* p, size_t n) {
  if (p) sodium_memzero(p, n);
}
