/*
 * Computes and compares a container's check value with either of two keyed algorithms behind one
 * interface. Begin picks the algorithm and takes the key, Update feeds the bytes in order, and
 * Final or Matches ends the message. Ending it drops the keyed state, so another message needs a
 * new Begin.
 */
#include "container/check_value.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <sodium.h>

#include "platform/secret/secret_buffer.h"

namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kBlake2bBytes = 32;
constexpr size_t kPoly1305Bytes = 16;

}  // namespace

size_t CFS_Mac_Size(CFS_Mac_Kind kind) {
  switch (kind) {
    case CFS_MAC_BLAKE2B:
      return kBlake2bBytes;
    case CFS_MAC_POLY1305:
      return kPoly1305Bytes;
    case CFS_MAC_NONE:
      break;
  }
  return 0;
}

CFS_Mac::~CFS_Mac() {
  Drop();
}

void CFS_Mac::Drop() {
  Secret_Free(blake2b_);
  blake2b_ = nullptr;
  // Freeing the context cleanses libcrypto's copy of the key.
  EVP_MAC_CTX_free(poly1305_);
  poly1305_ = nullptr;
  kind_ = CFS_MAC_NONE;
}

bool CFS_Mac::Begin(CFS_Mac_Kind kind, const uint8_t* key) {
  Drop();
  if (!key) return false;
  if (kind == CFS_MAC_BLAKE2B) {
    auto* state =
        static_cast<crypto_generichash_state*>(Secret_Alloc(sizeof(crypto_generichash_state)));
    // Stored before the test, so that Drop frees the state if the init fails.
    blake2b_ = state;
    if (!state || crypto_generichash_init(state, key, kKeyBytes, kBlake2bBytes) != 0) {
      Drop();
      return false;
    }
  } else if (kind == CFS_MAC_POLY1305) {
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_POLY1305, nullptr);
    poly1305_ = mac ? EVP_MAC_CTX_new(mac) : nullptr;
    EVP_MAC_free(mac);  // the context keeps its own reference
    if (!poly1305_ || EVP_MAC_init(poly1305_, key, kKeyBytes, nullptr) != 1) {
      Drop();
      return false;
    }
  } else {
    return false;
  }
  // Set only once the setup has succeeded; until then Update, Final and Matches all return false.
  kind_ = kind;
  return true;
}

bool CFS_Mac::Update(const uint8_t* data, size_t n) {
  if (kind_ == CFS_MAC_BLAKE2B)
    return crypto_generichash_update(static_cast<crypto_generichash_state*>(blake2b_), data, n) ==
           0;
  if (kind_ == CFS_MAC_POLY1305) return n == 0 || EVP_MAC_update(poly1305_, data, n) == 1;
  return false;
}

bool CFS_Mac::Final(uint8_t* tag) {
  bool ok = false;
  if (kind_ == CFS_MAC_BLAKE2B) {
    ok = crypto_generichash_final(static_cast<crypto_generichash_state*>(blake2b_), tag,
                                  kBlake2bBytes) == 0;
  } else if (kind_ == CFS_MAC_POLY1305) {
    size_t out = 0;
    ok = EVP_MAC_final(poly1305_, tag, &out, kPoly1305Bytes) == 1 && out == kPoly1305Bytes;
  }
  // Dropped on failure too, so a key cannot serve a second message by mistake.
  Drop();
  return ok;
}

bool CFS_Mac::Matches(const uint8_t* stored) {
  // The size is taken before Final, which resets kind_. With no message begun it is 0 and the
  // comparison fails without touching either value.
  size_t n = CFS_Mac_Size(kind_);
  uint8_t computed[kMacMaxSize];
  bool ok = n > 0 && Final(computed) && sodium_memcmp(computed, stored, n) == 0;
  sodium_memzero(computed, sizeof computed);
  return ok;
}
