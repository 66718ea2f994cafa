/*
 * Pins down the legacy cipher from its smallest step up to random access. The mix and the fold are
 * checked on worked values, then single blocks under every mask, then runs of up to 20000 bytes in
 * which a cipher state is carried from call to call. The starting state comes from
 * Pass_Block_Buffer, so a test that depends on its value fills that buffer first.
 * CFS_State_Prepare sizes a shared table from which CFS_State_At answers for any offset, and the
 * answers are compared with plain stepping from the start.
 */
#include "container/legacy_transform.h"

#include <gtest/gtest.h>

#include <cstring>

#include "container/legacy_constants.h"
#include "container/state_table.h"
#include "container_test_util.h"

namespace {

using Legacy_Transform = Container_Test;

TEST(Legacy_Mix, StaysBelowModulusAndUsesFullWidth) {
  // The largest product must not wrap, and the result is below the modulus.
  uint32_t expect = (65535u * 65535u + kMixAddend) % kMixModulus;
  // 65535 * 65535 is 4294836225, which leaves 131070 below 2^32 as room for the addend.
  EXPECT_EQ(CFS_Mix(65535, 65535), expect);
  EXPECT_EQ(CFS_Mix(0, 12345), kMixAddend % kMixModulus);
  EXPECT_EQ(CFS_Mix(3, 5), (15u + kMixAddend) % kMixModulus);
  EXPECT_GT(kMixModulus, 255);
}

TEST(Legacy_Fold, SmallCases) {
  uint8_t one[1] = {0x5A};
  // A single byte has no second half to mix with, so it stays as it is.
  CFS_Fold(one, one, 1);
  EXPECT_EQ(one[0], 0x5A);
  uint8_t two[2] = {0x12, 0x34};
  CFS_Fold(two, two, 2);
  // Step one gives 0x12 ^ 0x34 = 0x26; step two gives 0x34 ^ 0x26 = 0x12, the old first byte.
  EXPECT_EQ(two[0], 0x12 ^ 0x34);
  EXPECT_EQ(two[1], 0x12);
  // Second half is mixed with the first half reversed, as left by step one.
  uint8_t four[4] = {1, 2, 4, 8};
  uint8_t out[4];
  CFS_Fold(out, four, 4);
  const uint8_t first0 = 1 ^ 4, first1 = 2 ^ 8;
  EXPECT_EQ(out[0], first0);
  EXPECT_EQ(out[1], first1);
  // The first half is now 5 and 10. Reversed, it pairs 4 with 10 and 8 with 5, giving 14 and 13.
  EXPECT_EQ(out[2], 4 ^ first1);
  EXPECT_EQ(out[3], 8 ^ first0);
  uint8_t odd[5] = {1, 2, 3, 4, 0xEE};
  CFS_Fold(odd, odd, 5);
  // Five bytes split into two halves of two; the middle of nothing, the fifth byte is left out of
  // both.
  EXPECT_EQ(odd[4], 0xEE);
}

TEST(Legacy_Fold, UnfoldUndoesFoldForEveryLength) {
  for (size_t n = 0; n <= 300; ++n) {
    Bytes in = Pattern(n, static_cast<uint8_t>(n));
    Bytes folded(n), back(n);
    CFS_Fold(folded.data(), in.data(), n);
    CFS_Unfold(back.data(), folded.data(), n);
    ASSERT_EQ(back, in) << "n=" << n;
  }
}

TEST(Legacy_Block, EveryMaskRoundTripsAndOnlyPadsTouchTheOddLastByte) {
  for (size_t n : {1u, 2u, 63u, 127u, 128u, 200u}) {
    Bytes in = Pattern(n, 3);
    for (int mask = 0; mask < 256; ++mask) {
      Bytes coded(n, 0), back(n, 0);
      CFS_Encode_Block(static_cast<uint8_t>(mask), in.data(), coded.data(), n);
      // For n = 200 the block ends before the buffer does, so the round trip is compared over m
      // bytes and the rest must keep its zeros.
      size_t m = std::min<size_t>(n, kCfsBlock);
      CFS_Decode_Block(static_cast<uint8_t>(mask), coded.data(), back.data(), n);
      ASSERT_TRUE(std::equal(in.begin(), in.begin() + m, back.begin())) << n << " " << mask;
      // Bytes beyond the block are not touched.
      for (size_t i = m; i < n; ++i) ASSERT_EQ(coded[i], 0);
    }
  }
  // An odd block's last byte: fold (bit 0) leaves it; bit 1 XORs pad 0.
  uint8_t in[3] = {9, 9, 9}, out[3];
  CFS_Encode_Block(0x01, in, out, 3);
  EXPECT_EQ(out[2], 9);
  CFS_Encode_Block(0x03, in, out, 3);
  EXPECT_EQ(out[2], 9 ^ Pad_Table[0][2]);
}

TEST(Legacy_Block, ShortBlockUsesFoldOfTheShortPad) {
  // Bit 5: XOR with the fold of pad 0's first m bytes, not a cut full fold.
  const size_t m = 10;
  uint8_t zero[m] = {}, out[m], folded[m];
  // A zero input makes the output equal to the pad that was XORed in.
  CFS_Encode_Block(0x20, zero, out, m);
  CFS_Fold(folded, Pad_Table[0], m);
  EXPECT_EQ(0, std::memcmp(out, folded, m));
}

TEST_F(Legacy_Transform, RoundTripsEveryLengthTo4096) {
  CFS_Cipher_State start{0x1234, kMixSeed};
  Bytes in = Pattern(4096, 1);
  Bytes coded(4096), back(4096);
  for (size_t n = 0; n <= 4096; ++n) {
    // Encoding and decoding each get their own copy of the start, so the comparison below shows
    // that both advance the state alike.
    CFS_Cipher_State s = start, t = start;
    CFS_Encode(in.data(), coded.data(), static_cast<uint16_t>(n), &s);
    CFS_Decode(coded.data(), back.data(), static_cast<uint16_t>(n), &t);
    ASSERT_TRUE(std::equal(in.begin(), in.begin() + n, back.begin())) << n;
    ASSERT_EQ(s, t);
  }
}

TEST_F(Legacy_Transform, CountZeroLeavesTheState) {
  CFS_Cipher_State s{7, 9};
  uint8_t b = 0;
  CFS_Encode(&b, &b, 0, &s);
  EXPECT_EQ(s, (CFS_Cipher_State{7, 9}));
}

TEST_F(Legacy_Transform, OneCallAnd4096And128ChunksAreIdentical) {
  for (size_t size : {0u, 1u, 127u, 128u, 129u, 4095u, 4096u, 4097u, 20000u}) {
    Bytes in = Pattern(size, 4);
    CFS_Cipher_State start{0xBEEF, kMixSeed};
    Bytes whole(size);
    CFS_Cipher_State s = start;
    CFS_Encode(in.data(), whole.data(), static_cast<uint16_t>(size), &s);
    // Both chunk sizes are multiples of 128, so a new call starts at a block boundary; only the
    // last chunk may be short.
    for (size_t chunk : {4096u, 128u}) {
      Bytes parts(size);
      CFS_Cipher_State t = start;
      for (size_t at = 0; at < size; at += chunk)
        CFS_Encode(in.data() + at, parts.data() + at,
                   static_cast<uint16_t>(std::min(chunk, size - at)), &t);
      ASSERT_EQ(parts, whole) << size << " in chunks of " << chunk;
      // For size 0 the loop makes no call while the whole run makes one with count 0, and both
      // must leave the start state.
      ASSERT_EQ(t, s);
    }
  }
}

TEST_F(Legacy_Transform, InitialStateSumsSignedBytes) {
  uint8_t block[32] = {};
  block[0] = 0xFF;  // -1
  block[1] = 0x80;  // -128
  block[2] = 0x7F;  // +127
  block[3] = 0x05;
  // -1 - 128 + 127 + 5 = 3. Summed as unsigned bytes it would be 515.
  EXPECT_EQ(CFS_Block_Sum(block), 3);
  std::memset(block, 0x80, 32);
  // The sum is -4096, which is 61440 in 16 bits.
  EXPECT_EQ(CFS_Block_Sum(block), static_cast<uint16_t>(-128 * 32));
  std::memcpy(Pass_Block_Buffer, block, 32);
  CFS_Cipher_State s = CFS_Initial_State();
  EXPECT_EQ(s.first, static_cast<uint16_t>(-128 * 32));
  EXPECT_EQ(s.second, kMixSeed);
}

// The state before block k is k double steps from the initial state.
CFS_Cipher_State Sequential(uint32_t k) {
  // The slow reference for CFS_State_At. It starts from Pass_Block_Buffer, so that must be filled
  // before the call.
  CFS_Cipher_State s = CFS_Initial_State();
  for (uint32_t i = 0; i < k; ++i) CFS_Step(&s);
  return s;
}

TEST_F(Legacy_Transform, StateAtMatchesSequentialSteppingInAnyOrder) {
  std::memcpy(Pass_Block_Buffer, "some block of thirty-two bytes!!", 32);
  // Capacity 40 blocks; offsets past it are recomputed from the last entry,
  // and past 65536 blocks the 32-bit index keeps counting.
  ASSERT_TRUE(CFS_State_Prepare(40 * 128));
  // 5000 / 128 is 39, so the first query already needs the table's last entry. 127 and 128 fall on
  // either side of a block boundary, and block 65537 would become 1 in a 16-bit index.
  const uint32_t offsets[] = {
      5000, 0, 127, 128, 1279, 64 * 128 + 5, 39 * 128, 3, 65537 * 128, 70000u * 128 + 1, 200, 129};
  for (uint32_t off : offsets) ASSERT_EQ(CFS_State_At(off), Sequential(off / 128)) << off;
  // Offsets beyond the table are answered without adding entries to it.
  EXPECT_EQ(CFS_States.filled, 40u);
  CFS_State_Release();
  EXPECT_EQ(CFS_States.capacity, 0u);
  // Without a table the states are still right.
  EXPECT_EQ(CFS_State_At(1000 * 128), Sequential(1000));
}

TEST_F(Legacy_Transform, SmallContentNeedsOnlyEntryZero) {
  ASSERT_TRUE(CFS_State_Prepare(100));
  // 100 bytes fit in one 128-byte block, so offset 99 still belongs to block 0.
  EXPECT_EQ(CFS_States.capacity, 1u);
  EXPECT_EQ(CFS_State_At(99), CFS_Initial_State());
  EXPECT_EQ(CFS_States.filled, 1u);
}

}  // namespace
