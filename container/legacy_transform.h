#pragma once
// The legacy content transform: a two-word generator picks, block by block,
// which of eight reversible operations (a fold and XORs with fixed pads)
// apply to each 128-byte block. It only obscures; containers that need
// protection use the secure format (container/secure_cipher.h).
#include <cstddef>
#include <cstdint>

constexpr int kCfsBlock = 128;

struct CFS_Cipher_State {
  uint16_t first = 0;
  uint16_t second = 0;
  bool operator==(const CFS_Cipher_State&) const = default;
};

uint16_t CFS_Mix(uint16_t x, uint16_t y);

// Both copy n bytes and mix them in the destination; source and destination
// may be the same buffer.
void CFS_Fold(uint8_t* destination, const uint8_t* source, size_t n);
void CFS_Unfold(uint8_t* destination, const uint8_t* source, size_t n);

// n is the number of bytes left in the buffer; the block is min(n, 128).
void CFS_Encode_Block(uint8_t mask, const uint8_t* source, uint8_t* destination, size_t n);
void CFS_Decode_Block(uint8_t mask, const uint8_t* source, uint8_t* destination, size_t n);

// One generator double step: the state in force before the next block.
void CFS_Step(CFS_Cipher_State* state);

// state is read at entry and updated at exit, so consecutive calls over
// consecutive chunks (each but the last a multiple of 128 bytes) continue
// one stream. Source and destination may be the same buffer.
void CFS_Encode(const uint8_t* source, uint8_t* destination, uint16_t count,
                CFS_Cipher_State* state);
void CFS_Decode(const uint8_t* source, uint8_t* destination, uint16_t count,
                CFS_Cipher_State* state);

// Sum of the 32 block bytes taken as signed 8-bit values, modulo 65536.
uint16_t CFS_Block_Sum(const uint8_t* block);
// first = block sum of the password block in Pass_Block_Buffer, second = seed.
CFS_Cipher_State CFS_Initial_State();
CFS_Cipher_State CFS_Initial_State_Of(const uint8_t* block);
