/*
 * Codes buffers in 128-byte blocks, each under a mask taken from a two-word generator. Encoding
 * and decoding share one loop, and the generator never looks at the data, so both see the same
 * masks when they start from the same state. CFS_Initial_State takes that state from the password
 * block, which must be loaded first.
 */
#include "container/legacy_transform.h"

#include <cstring>

#include "container/container_buffers.h"
#include "container/legacy_constants.h"

namespace {

// Folded pads for every block length, so a block needs no folding of pads.
struct Folded_Pads {
  // A fold pairs bytes by block length, so each length needs its own folded pad.
  uint8_t pad[3][kCfsBlock + 1][kCfsBlock];
  Folded_Pads() {
    for (int t = 0; t < 3; ++t)
      for (int m = 0; m <= kCfsBlock; ++m) CFS_Fold(pad[t][m], Pad_Table[t], m);
  }
};

const Folded_Pads& Folded() {
  static const Folded_Pads pads;
  return pads;
}

void Xor(uint8_t* d, const uint8_t* s, size_t m) {
  for (size_t i = 0; i < m; ++i) d[i] ^= s[i];
}

}  // namespace

uint16_t CFS_Mix(uint16_t x, uint16_t y) {
  // Widened first: 65535 * 65535 would overflow the int that 16-bit operands promote to.
  uint32_t v = static_cast<uint32_t>(x) * static_cast<uint32_t>(y) + kMixAddend;
  return static_cast<uint16_t>(v % kMixModulus);
}

void CFS_Fold(uint8_t* destination, const uint8_t* source, size_t n) {
  if (destination != source) std::memmove(destination, source, n);
  // Bytes 1, 2, 4, 8 become 5, 10 in front, then 14, 13 behind. With an odd n the last byte stays
  // as it is.
  size_t h = n / 2;
  for (size_t i = 0; i < h; ++i) destination[i] ^= destination[h + i];
  for (size_t i = 0; i < h; ++i) destination[h + i] ^= destination[h - 1 - i];
}

void CFS_Unfold(uint8_t* destination, const uint8_t* source, size_t n) {
  if (destination != source) std::memmove(destination, source, n);
  size_t h = n / 2;
  // The fold's loops in reverse order: the back half was mixed with the front half already
  // changed.
  for (size_t i = 0; i < h; ++i) destination[h + i] ^= destination[h - 1 - i];
  for (size_t i = 0; i < h; ++i) destination[i] ^= destination[h + i];
}

void CFS_Encode_Block(uint8_t mask, const uint8_t* source, uint8_t* destination, size_t n) {
  size_t m = n < kCfsBlock ? n : kCfsBlock;
  if (destination != source) std::memmove(destination, source, m);
  // Bit 0 folds, bits 1 to 4 pick plain pads, bits 5 to 7 folded ones: 23h folds, then XORs pad 0
  // and folded pad 0.
  if (mask & 0x01) CFS_Fold(destination, destination, m);
  for (int t = 0; t < 4; ++t)
    if (mask & (0x02 << t)) Xor(destination, Pad_Table[t], m);
  const Folded_Pads& f = Folded();
  for (int t = 0; t < 3; ++t)
    if (mask & (0x20 << t)) Xor(destination, f.pad[t][m], m);
}

void CFS_Decode_Block(uint8_t mask, const uint8_t* source, uint8_t* destination, size_t n) {
  size_t m = n < kCfsBlock ? n : kCfsBlock;
  if (destination != source) std::memmove(destination, source, m);
  const Folded_Pads& f = Folded();
  for (int t = 2; t >= 0; --t)
    if (mask & (0x20 << t)) Xor(destination, f.pad[t][m], m);
  for (int t = 3; t >= 0; --t)
    if (mask & (0x02 << t)) Xor(destination, Pad_Table[t], m);
  // Must come last, because encoding folds before its XORs.
  if (mask & 0x01) CFS_Unfold(destination, destination, m);
}

void CFS_Step(CFS_Cipher_State* state) {
  state->first = CFS_Mix(state->first, state->second);
  state->second = CFS_Mix(state->second, state->first);
}

namespace {

template <void (*Block)(uint8_t, const uint8_t*, uint8_t*, size_t)>
void Run(const uint8_t* source, uint8_t* destination, uint16_t count, CFS_Cipher_State* state) {
  CFS_Cipher_State s = *state;
  size_t left = count;
  while (left > 0) {
    // A short block takes a full step too: 130 bytes take two, so a call ending inside a block
    // puts the next one out of step.
    CFS_Step(&s);
    Block(static_cast<uint8_t>(s.first & 0xFF), source, destination, left);
    size_t m = left < kCfsBlock ? left : kCfsBlock;
    source += m;
    destination += m;
    left -= m;
  }
  *state = s;
}

}  // namespace

void CFS_Encode(const uint8_t* source, uint8_t* destination, uint16_t count,
                CFS_Cipher_State* state) {
  Run<CFS_Encode_Block>(source, destination, count, state);
}

void CFS_Decode(const uint8_t* source, uint8_t* destination, uint16_t count,
                CFS_Cipher_State* state) {
  Run<CFS_Decode_Block>(source, destination, count, state);
}

uint16_t CFS_Block_Sum(const uint8_t* block) {
  uint16_t sum = 0;
  // FFh counts as -1, so 32 such bytes sum to FFE0h.
  for (int i = 0; i < 32; ++i) sum = static_cast<uint16_t>(sum + static_cast<int8_t>(block[i]));
  return sum;
}

CFS_Cipher_State CFS_Initial_State_Of(const uint8_t* block) {
  CFS_Cipher_State s;
  s.first = block ? CFS_Block_Sum(block) : 0;
  s.second = kMixSeed;
  return s;
}

CFS_Cipher_State CFS_Initial_State() {
  return CFS_Initial_State_Of(reinterpret_cast<const uint8_t*>(Pass_Block_Buffer));
}
