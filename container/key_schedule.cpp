/*
 * Turns a password and salt into the three keys of a secure container, and maps its mark byte to a
 * kind of check value and back. The caller looks up a profile by id, passes it to the derivation
 * and then owns the returned block of secret memory. The master key lives only during the
 * derivation.
 */
#include "container/key_schedule.h"

#include <sodium.h>

#include <cstring>

#include "platform/secret/secret_buffer.h"

namespace {

// Both limits enter into Argon2id's result, so changing a row would give existing containers with
// that id other keys.
const CFS_Kdf_Profile kProfiles[] = {
    {kProfileFast, 1, 8u << 20},
    {kProfileDefault, 3, 256u << 20},
};

// crypto_kdf context and subkey numbers; fixed by the format.
constexpr char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "CLFkeys1";
constexpr uint64_t kSubkeyVerifier = 1;
constexpr uint64_t kSubkeyEncryption = 2;
constexpr uint64_t kSubkeyMac = 3;

}  // namespace

const CFS_Kdf_Profile* CFS_Kdf_Find(uint8_t id) {
  for (const CFS_Kdf_Profile& p : kProfiles)
    if (p.id == id) return &p;
  return nullptr;
}

CFS_Secure_Keys* CFS_Derive_Keys(const char* password, const uint8_t* salt,
                                 const CFS_Kdf_Profile& profile) {
  static_assert(crypto_pwhash_SALTBYTES == kSaltSize);
  static_assert(crypto_kdf_KEYBYTES == kKeySize);
  auto* keys = static_cast<CFS_Secure_Keys*>(Secret_Alloc(sizeof(CFS_Secure_Keys)));
  auto* master = static_cast<uint8_t*>(Secret_Alloc(kKeySize));
  // Each step runs only if the one before it succeeded, so nothing is derived into a failed
  // allocation.
  bool ok = keys && master &&
            crypto_pwhash(master, kKeySize, password, strlen(password), salt, profile.opslimit,
                          profile.memlimit, crypto_pwhash_ALG_ARGON2ID13) == 0 &&
            crypto_kdf_derive_from_key(keys->verifier, kVerifierSize, kSubkeyVerifier, kKdfContext,
                                       master) == 0 &&
            crypto_kdf_derive_from_key(keys->encryption, kKeySize, kSubkeyEncryption, kKdfContext,
                                       master) == 0 &&
            crypto_kdf_derive_from_key(keys->mac, kKeySize, kSubkeyMac, kKdfContext, master) == 0;
  Secret_Free(master);
  if (!ok) {
    Secret_Free(keys);
    return nullptr;
  }
  return keys;
}

void CFS_Free_Keys(CFS_Secure_Keys* keys) {
  Secret_Free(keys);
}

uint8_t CFS_Secure_Mark(CFS_Mac_Kind mac) {
  return mac == CFS_MAC_BLAKE2B ? kMarkBlake2b : kMarkPoly1305;
}

CFS_Mac_Kind CFS_Mark_Mac(uint8_t mark) {
  // The low four bits carry the profile: B2h is masked to B0h, hence Poly1305 with profile 2.
  switch (mark & 0xF0) {
    case kMarkBlake2b:
      return CFS_MAC_BLAKE2B;
    case kMarkPoly1305:
      return CFS_MAC_POLY1305;
    default:
      return CFS_MAC_NONE;
  }
}
