#pragma once
// XChaCha20 keystream from libsodium's HChaCha20 (the subkey of the first
// 16 nonce bytes) and libcrypto's ChaCha20, which is much faster on current
// CPUs: the same bytes as crypto_stream_xchacha20_xor_ic, 64-bit block
// counter included.
#include <cstddef>
#include <cstdint>

constexpr int kXChaCha20NonceSize = 24;
constexpr int kChaCha20Block = 64;

struct evp_cipher_ctx_st;
struct evp_cipher_st;

class CFS_XChaCha20 {
 public:
  CFS_XChaCha20();
  ~CFS_XChaCha20();
  CFS_XChaCha20(const CFS_XChaCha20&) = delete;
  CFS_XChaCha20& operator=(const CFS_XChaCha20&) = delete;

  // Keys the stream with key and nonce at the start of 64-byte block ic.
  bool Start(const uint8_t* key, const uint8_t* nonce, uint64_t ic);
  // Passes over n bytes of keystream.
  bool Skip(size_t n);
  // XORs the next n bytes of keystream into source; source may equal
  // destination.
  bool Xor(const uint8_t* source, uint8_t* destination, size_t n);
  // Drops the key: Xor fails until the next Start.
  void Forget();

 private:
  evp_cipher_st* cipher_ = nullptr;
  evp_cipher_ctx_st* ctx_ = nullptr;
  uint8_t* subkey_ = nullptr;  // secret memory
  bool keyed_ = false;
};

// One call: what crypto_stream_xchacha20_xor_ic does.
bool CFS_XChaCha20_Xor(uint8_t* destination, const uint8_t* source, size_t n, const uint8_t* nonce,
                       uint64_t ic, const uint8_t* key);
