#pragma once
// The check value at the end of a secure container, over every byte before
// it. Byte 32 says which: A0h + profile a keyed BLAKE2b-256 (libsodium),
// B0h + profile a Poly1305 tag (libcrypto), which is much faster. Poly1305
// takes a key for one message only; the MAC subkey is fresh with every
// container's salt, and a container is written once and never patched.
#include <cstddef>
#include <cstdint>

enum CFS_Mac_Kind : uint8_t { CFS_MAC_NONE = 0, CFS_MAC_BLAKE2B, CFS_MAC_POLY1305 };

constexpr int kMacMaxSize = 32;
// Bytes of the check value; 0 for CFS_MAC_NONE.
size_t CFS_Mac_Size(CFS_Mac_Kind kind);

struct evp_mac_ctx_st;

class CFS_Mac {
 public:
  CFS_Mac() = default;
  ~CFS_Mac();
  CFS_Mac(const CFS_Mac&) = delete;
  CFS_Mac& operator=(const CFS_Mac&) = delete;

  // key: the 32-byte MAC subkey.
  bool Begin(CFS_Mac_Kind kind, const uint8_t* key);
  bool Update(const uint8_t* data, size_t n);
  // Writes CFS_Mac_Size(kind) bytes and ends the message.
  bool Final(uint8_t* tag);
  // Compares with a stored value in constant time; ends the message.
  bool Matches(const uint8_t* stored);

 private:
  void Drop();
  CFS_Mac_Kind kind_ = CFS_MAC_NONE;
  void* blake2b_ = nullptr;  // secret memory
  evp_mac_ctx_st* poly1305_ = nullptr;
};
