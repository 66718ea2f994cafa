#include "container/xchacha20.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <climits>
#include <cstring>

#include "platform/secret/secret_buffer.h"

static_assert(crypto_core_hchacha20_INPUTBYTES == 16);
static_assert(crypto_stream_xchacha20_NONCEBYTES == kXChaCha20NonceSize);

CFS_XChaCha20::CFS_XChaCha20()
    : cipher_(EVP_CIPHER_fetch(nullptr, "ChaCha20", nullptr)),
      ctx_(EVP_CIPHER_CTX_new()),
      subkey_(static_cast<uint8_t*>(Secret_Alloc(crypto_core_hchacha20_OUTPUTBYTES))) {
  if (cipher_ && ctx_ && EVP_EncryptInit_ex2(ctx_, cipher_, nullptr, nullptr, nullptr) != 1) {
    EVP_CIPHER_CTX_free(ctx_);
    ctx_ = nullptr;
  }
}

CFS_XChaCha20::~CFS_XChaCha20() {
  // Freeing the context cleanses the key schedule libcrypto keeps.
  EVP_CIPHER_CTX_free(ctx_);
  EVP_CIPHER_free(cipher_);
  Secret_Free(subkey_);
}

bool CFS_XChaCha20::Start(const uint8_t* key, const uint8_t* nonce, uint64_t ic) {
  keyed_ = false;
  if (!ctx_ || !subkey_ || !key || !nonce) return false;
  if (crypto_core_hchacha20(subkey_, nonce, key, nullptr) != 0) return false;
  // libcrypto's 16-byte IV is ChaCha20's words 12-15: the block counter
  // (low word first, carried into the next) and the remaining 8 nonce bytes.
  uint8_t iv[16];
  for (int i = 0; i < 8; ++i) iv[i] = static_cast<uint8_t>(ic >> (8 * i));
  std::memcpy(iv + 8, nonce + 16, 8);
  keyed_ = EVP_EncryptInit_ex2(ctx_, nullptr, subkey_, iv, nullptr) == 1;
  sodium_memzero(subkey_, crypto_core_hchacha20_OUTPUTBYTES);
  return keyed_;
}

bool CFS_XChaCha20::Skip(size_t n) {
  uint8_t scratch[kChaCha20Block] = {};
  while (n > 0) {
    size_t take = n < sizeof scratch ? n : sizeof scratch;
    if (!Xor(scratch, scratch, take)) return false;
    n -= take;
  }
  sodium_memzero(scratch, sizeof scratch);
  return true;
}

bool CFS_XChaCha20::Xor(const uint8_t* source, uint8_t* destination, size_t n) {
  if (!keyed_) return false;
  // libcrypto counts in int; a multiple of the block keeps every piece but
  // the last whole.
  constexpr size_t kPiece = size_t{INT_MAX} / kChaCha20Block * kChaCha20Block;
  while (n > 0) {
    size_t take = n < kPiece ? n : kPiece;
    int out = 0;
    if (EVP_EncryptUpdate(ctx_, destination, &out, source, static_cast<int>(take)) != 1 ||
        out != static_cast<int>(take)) {
      keyed_ = false;
      return false;
    }
    source += take;
    destination += take;
    n -= take;
  }
  return true;
}

void CFS_XChaCha20::Forget() {
  keyed_ = false;
  // Rekeying with zeros overwrites libcrypto's copy of the subkey.
  if (ctx_) {
    uint8_t zero[32] = {};
    uint8_t iv[16] = {};
    EVP_EncryptInit_ex2(ctx_, nullptr, zero, iv, nullptr);
  }
}

bool CFS_XChaCha20_Xor(uint8_t* destination, const uint8_t* source, size_t n, const uint8_t* nonce,
                       uint64_t ic, const uint8_t* key) {
  CFS_XChaCha20 stream;
  return stream.Start(key, nonce, ic) && stream.Xor(source, destination, n);
}
