/*
 * Fits the legacy transform behind the common cipher interface. Start sets the generator state in
 * the caller's CFS_Content, Content advances it with each chunk, and Seek replaces it to go on
 * from another block. The class adds no fields of its own, so the progress of a content stays with
 * that content.
 */
#include <new>

#include "container/cipher.h"
#include "container/state_table.h"

namespace {

// Largest piece CFS_Encode takes that keeps the block alignment.
constexpr size_t kLegacyPiece = 65536 - kCfsBlock;

class Legacy_Cipher final : public CFS_Cipher {
 public:
  CFS_Format Format() const override { return CFS_FORMAT_LEGACY; }
  CFS_Mac_Kind Mac_Kind() const override { return CFS_MAC_NONE; }
  const uint8_t* Mac_Key() const override { return nullptr; }

  bool Record(uint8_t* buffer, size_t n, int64_t, uint8_t, bool encode) override {
    // A fresh state for each record, so records can be coded in any order.
    CFS_Cipher_State s = CFS_Initial_State();
    Run(buffer, buffer, n, &s, encode);
    return true;
  }

  void Start(CFS_Content* content) override { content->legacy = CFS_Initial_State(); }

  bool Content(CFS_Content* content, const uint8_t* source, uint8_t* destination, size_t n,
               bool encode) override {
    Run(source, destination, n, &content->legacy, encode);
    content->done += static_cast<uint32_t>(n);
    return true;
  }

  bool Seek(CFS_Content* content, uint32_t block_start) override {
    // The table, when the viewer prepared one, saves stepping from the start.
    content->legacy = CFS_State_At(block_start);
    content->done = block_start;
    return true;
  }

 private:
  static void Run(const uint8_t* source, uint8_t* destination, size_t n, CFS_Cipher_State* s,
                  bool encode) {
    while (n > 0) {
      // 65408 bytes are 511 whole blocks and fit the 16-bit count; 65536 would be cast to 0.
      size_t piece = n < kLegacyPiece ? n : kLegacyPiece;
      if (encode)
        CFS_Encode(source, destination, static_cast<uint16_t>(piece), s);
      else
        CFS_Decode(source, destination, static_cast<uint16_t>(piece), s);
      source += piece;
      destination += piece;
      n -= piece;
    }
  }
};

}  // namespace

CFS_Cipher* CFS_New_Legacy_Cipher() {
  return new (std::nothrow) Legacy_Cipher();
}
