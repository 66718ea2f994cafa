#pragma once
// Memory for passwords and keys: guarded pages from libsodium, locked
// against swapping and core dumps where the system allows, zeroed on
// allocation and wiped on release. Plain functions; the owner frees.
#include <cstddef>

// Zeroed secret memory of n bytes, or null. The block ends at a guard page,
// so a write past its end faults; it is aligned as far as n allows (a
// multiple of 64 gives 64-byte alignment, as hash states need).
void* Secret_Alloc(size_t n);
// Wipes and releases; null is ignored.
void Secret_Free(void* p);
// Wipes n bytes in place (ordinary or secret memory).
void Secret_Wipe(void* p, size_t n);
