#include <cstring>
#include <new>

#include "container/cipher.h"
#include "container/key_schedule.h"
#include "container/xchacha20.h"

namespace {

// (LE64 container offset, piece byte, zeros): unique per piece of one
// container, and the keys are unique per container through the salt.
void Make_Nonce(uint8_t* nonce, int64_t pos, uint8_t piece) {
  std::memset(nonce, 0, kXChaCha20NonceSize);
  uint64_t p = static_cast<uint64_t>(pos);
  for (int i = 0; i < 8; ++i) nonce[i] = static_cast<uint8_t>(p >> (8 * i));
  nonce[8] = piece;
}

// A failed cipher call must not leave plain text where cipher text belongs.
bool Spoil(uint8_t* buffer, size_t n) {
  std::memset(buffer, 0, n);
  return false;
}

class Secure_Cipher final : public CFS_Cipher {
 public:
  Secure_Cipher(CFS_Secure_Keys* keys, CFS_Mac_Kind mac) : keys_(keys), mac_(mac) {}
  ~Secure_Cipher() override { CFS_Free_Keys(keys_); }

  CFS_Format Format() const override { return CFS_FORMAT_SECURE; }
  CFS_Mac_Kind Mac_Kind() const override { return mac_; }
  const uint8_t* Mac_Key() const override { return keys_->mac; }

  bool Record(uint8_t* buffer, size_t n, int64_t pos, uint8_t piece, bool) override {
    uint8_t nonce[kXChaCha20NonceSize];
    Make_Nonce(nonce, pos, piece);
    return (records_.Start(keys_->encryption, nonce, 0) && records_.Xor(buffer, buffer, n)) ||
           Spoil(buffer, n);
  }

  void Start(CFS_Content*) override {}

  // A stream cipher: encoding and decoding are the same XOR, and any byte
  // can be reached through the block counter. The stream stays keyed for
  // the content last used, so consecutive chunks cost no new key setup.
  bool Content(CFS_Content* content, const uint8_t* source, uint8_t* destination, size_t n,
               bool) override {
    uint64_t pos = content->done;
    content->done += static_cast<uint32_t>(n);
    if (!content_keyed_ || content->start != content_start_ || pos != content_next_) {
      uint8_t nonce[kXChaCha20NonceSize];
      Make_Nonce(nonce, content->start, kPieceContent);
      content_keyed_ = contents_.Start(keys_->encryption, nonce, pos / kChaCha20Block) &&
                       contents_.Skip(pos % kChaCha20Block);
      content_start_ = content->start;
    }
    content_keyed_ = content_keyed_ && contents_.Xor(source, destination, n);
    content_next_ = pos + n;
    return content_keyed_ || Spoil(destination, n);
  }

  bool Seek(CFS_Content* content, uint32_t block_start) override {
    content->done = block_start;
    return true;
  }

 private:
  CFS_Secure_Keys* keys_;
  CFS_Mac_Kind mac_;
  CFS_XChaCha20 records_;
  CFS_XChaCha20 contents_;
  bool content_keyed_ = false;
  int64_t content_start_ = 0;
  uint64_t content_next_ = 0;
};

}  // namespace

CFS_Cipher* CFS_New_Secure_Cipher(CFS_Secure_Keys* keys, CFS_Mac_Kind mac) {
  if (!keys) return nullptr;
  if (mac != CFS_MAC_BLAKE2B && mac != CFS_MAC_POLY1305) {
    CFS_Free_Keys(keys);
    return nullptr;
  }
  auto* c = new (std::nothrow) Secure_Cipher(keys, mac);
  if (!c) CFS_Free_Keys(keys);
  return c;
}
