#include <sodium.h>

#include <cstring>
#include <new>

#include "container/cipher.h"
#include "container/key_schedule.h"

namespace {

constexpr int kChachaBlock = 64;

// (LE64 container offset, piece byte, zeros): unique per piece of one
// container, and the keys are unique per container through the salt.
void Make_Nonce(uint8_t* nonce, int64_t pos, uint8_t piece) {
  std::memset(nonce, 0, crypto_stream_xchacha20_NONCEBYTES);
  uint64_t p = static_cast<uint64_t>(pos);
  for (int i = 0; i < 8; ++i) nonce[i] = static_cast<uint8_t>(p >> (8 * i));
  nonce[8] = piece;
}

class Secure_Cipher final : public CFS_Cipher {
 public:
  explicit Secure_Cipher(CFS_Secure_Keys* keys) : keys_(keys) {}
  ~Secure_Cipher() override { CFS_Free_Keys(keys_); }

  CFS_Format Format() const override { return CFS_FORMAT_SECURE; }
  const uint8_t* Mac_Key() const override { return keys_->mac; }

  void Record(uint8_t* buffer, size_t n, int64_t pos, uint8_t piece, bool) override {
    uint8_t nonce[crypto_stream_xchacha20_NONCEBYTES];
    Make_Nonce(nonce, pos, piece);
    crypto_stream_xchacha20_xor_ic(buffer, buffer, n, nonce, 0, keys_->encryption);
  }

  void Start(CFS_Content*) override {}

  // A stream cipher: encoding and decoding are the same XOR, and any
  // 64-byte block can be reached through the block counter.
  void Content(CFS_Content* content, const uint8_t* source, uint8_t* destination, size_t n,
               bool) override {
    uint8_t nonce[crypto_stream_xchacha20_NONCEBYTES];
    Make_Nonce(nonce, content->start, kPieceContent);
    uint64_t pos = content->done;
    content->done += static_cast<uint32_t>(n);
    size_t inside = pos % kChachaBlock;
    if (inside && n > 0) {
      uint8_t stream[kChachaBlock] = {};
      crypto_stream_xchacha20_xor_ic(stream, stream, kChachaBlock, nonce, pos / kChachaBlock,
                                     keys_->encryption);
      size_t take = kChachaBlock - inside < n ? kChachaBlock - inside : n;
      for (size_t i = 0; i < take; ++i) destination[i] = source[i] ^ stream[inside + i];
      sodium_memzero(stream, sizeof stream);
      source += take;
      destination += take;
      n -= take;
      pos += take;
    }
    if (n > 0)
      crypto_stream_xchacha20_xor_ic(destination, source, n, nonce, pos / kChachaBlock,
                                     keys_->encryption);
  }

  bool Seek(CFS_Content* content, uint32_t block_start) override {
    content->done = block_start;
    return true;
  }

 private:
  CFS_Secure_Keys* keys_;
};

}  // namespace

CFS_Cipher* CFS_New_Secure_Cipher(CFS_Secure_Keys* keys) {
  if (!keys) return nullptr;
  auto* c = new (std::nothrow) Secure_Cipher(keys);
  if (!c) CFS_Free_Keys(keys);
  return c;
}
