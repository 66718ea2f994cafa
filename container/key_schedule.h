#pragma once
// Keys of the secure format: Argon2id turns the password and the
// container's salt into a master key; crypto_kdf splits it into the
// password verifier, the encryption key and the MAC key.
#include <cstddef>
#include <cstdint>

#include "container/check_value.h"

constexpr int kSaltSize = 16;
constexpr int kVerifierSize = 16;
constexpr int kKeySize = 32;
// Byte 32 of a secure container is a mark + profile; the mark names the
// check value (container/check_value.h). New containers get kMarkPoly1305.
constexpr uint8_t kMarkBlake2b = 0xA0;
constexpr uint8_t kMarkPoly1305 = 0xB0;
constexpr uint8_t kProfileFast = 0;     // for tests; readers accept it
constexpr uint8_t kProfileDefault = 2;  // new containers

struct CFS_Kdf_Profile {
  uint8_t id;
  unsigned long long opslimit;
  size_t memlimit;
};

// Null for a profile this build does not know.
const CFS_Kdf_Profile* CFS_Kdf_Find(uint8_t id);

// Lives in secret memory (platform/secret/secret_buffer.h).
struct CFS_Secure_Keys {
  uint8_t verifier[kVerifierSize];
  uint8_t encryption[kKeySize];
  uint8_t mac[kKeySize];
};

// One key derivation; null when memory ran out.
CFS_Secure_Keys* CFS_Derive_Keys(const char* password, const uint8_t* salt,
                                 const CFS_Kdf_Profile& profile);
void CFS_Free_Keys(CFS_Secure_Keys* keys);

// The mark of byte 32 for a check value, and the check value of a mark
// (CFS_MAC_NONE for any other byte).
uint8_t CFS_Secure_Mark(CFS_Mac_Kind mac);
CFS_Mac_Kind CFS_Mark_Mac(uint8_t mark);

// Takes ownership of keys; mac is the container's kind of check value.
class CFS_Cipher;
CFS_Cipher* CFS_New_Secure_Cipher(CFS_Secure_Keys* keys, CFS_Mac_Kind mac);
