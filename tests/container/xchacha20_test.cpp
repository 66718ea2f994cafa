// The bulk cipher runs on libcrypto's ChaCha20 under libsodium's HChaCha20
// subkey; its bytes must be exactly libsodium's XChaCha20, so that every
// container written before reads the same.
#include "container/xchacha20.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>

#include "container/key_schedule.h"
#include "container_test_util.h"

namespace {

constexpr uint64_t k2p32 = uint64_t{1} << 32;

Bytes Key() {
  return Pattern(32, 41);
}

Bytes Nonce() {
  return Pattern(24, 42);
}

// libsodium's keystream for blocks from ic on, as far as n bytes past skip.
Bytes Sodium_Stream(uint64_t ic, size_t skip, size_t n, const Bytes& nonce, const Bytes& key) {
  if (skip + n == 0) return {};
  Bytes zero(skip + n), out(skip + n);
  crypto_stream_xchacha20_xor_ic(out.data(), zero.data(), zero.size(), nonce.data(), ic,
                                 key.data());
  return Bytes(out.begin() + static_cast<std::ptrdiff_t>(skip), out.end());
}

TEST(XChaCha20, MatchesLibsodiumAtEveryCounterAndLength) {
  struct Case {
    uint64_t ic;  // 64-byte block the stream starts at
    size_t skip;  // bytes passed over inside it
    size_t n;
  };
  const Case cases[] = {
      {0, 0, 0},
      {0, 0, 1},
      {0, 0, 63},
      {0, 0, 64},
      {0, 0, 65},
      {0, 63, 2},
      {0, 0, 4095},
      {0, 0, 4096},
      {0, 1, 4097},
      {1, 0, 64},
      {63, 17, 1000},
      {64, 0, 129},
      {1000, 0, 1 << 16},
      // The 32-bit low word of the counter carries into the high word.
      {k2p32 - 1, 0, 64},
      {k2p32 - 1, 0, 65},
      {k2p32 - 1, 5, 300},
      {k2p32 - 2, 63, 4096 + 3},
      {k2p32, 0, 128},
      {k2p32 + 1, 1, 63},
  };
  const Bytes key = Key(), nonce = Nonce();
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "ic " << k.ic << " skip " << k.skip << " n " << k.n);
    Bytes expected = Sodium_Stream(k.ic, k.skip, k.n, nonce, key);
    CFS_XChaCha20 stream;
    Bytes got(k.n);
    ASSERT_TRUE(stream.Start(key.data(), nonce.data(), k.ic));
    ASSERT_TRUE(stream.Skip(k.skip));
    ASSERT_TRUE(stream.Xor(got.data(), got.data(), k.n));
    EXPECT_EQ(got, expected);
    // The same stream in odd pieces, the last ones crossing blocks.
    ASSERT_TRUE(stream.Start(key.data(), nonce.data(), k.ic));
    ASSERT_TRUE(stream.Skip(k.skip));
    Bytes pieces(k.n);
    for (size_t at = 0, step = 1; at < k.n; at += step, step = step * 3 + 1) {
      size_t take = std::min(step, k.n - at);
      ASSERT_TRUE(stream.Xor(pieces.data() + at, pieces.data() + at, take));
    }
    EXPECT_EQ(pieces, expected);
  }
}

TEST(XChaCha20, OneCallIsLibsodiumsXor) {
  const Bytes key = Key(), nonce = Nonce(), plain = Pattern(777, 3);
  Bytes ours(plain.size()), theirs(plain.size());
  ASSERT_TRUE(
      CFS_XChaCha20_Xor(ours.data(), plain.data(), plain.size(), nonce.data(), 9, key.data()));
  crypto_stream_xchacha20_xor_ic(theirs.data(), plain.data(), plain.size(), nonce.data(), 9,
                                 key.data());
  EXPECT_EQ(ours, theirs);
  // In place too.
  Bytes same = plain;
  ASSERT_TRUE(
      CFS_XChaCha20_Xor(same.data(), same.data(), same.size(), nonce.data(), 9, key.data()));
  EXPECT_EQ(same, theirs);
}

TEST(XChaCha20, NoStreamWithoutAKey) {
  CFS_XChaCha20 stream;
  uint8_t b[4] = {};
  EXPECT_FALSE(stream.Xor(b, b, sizeof b));
  const Bytes key = Key(), nonce = Nonce();
  ASSERT_TRUE(stream.Start(key.data(), nonce.data(), 0));
  stream.Forget();
  EXPECT_FALSE(stream.Xor(b, b, sizeof b));
}

// Contents at any container offset X, read from any byte and in any order,
// give libsodium's stream under the nonce (LE64 X, 3, zeros) from block 0,
// whether the cipher continues its stream or starts it again.
TEST(Secure_Content, IsXChaCha20FromAnyByteInAnyOrder) {
  auto* keys = static_cast<CFS_Secure_Keys*>(Secret_Alloc(sizeof(CFS_Secure_Keys)));
  ASSERT_NE(keys, nullptr);
  const Bytes key = Key();
  std::memcpy(keys->encryption, key.data(), 32);
  CFS_Set_Active_Cipher(CFS_New_Secure_Cipher(keys, CFS_MAC_POLY1305));
  ASSERT_NE(CFS_Active_Cipher(), nullptr);
  struct Case {
    int64_t start;  // container offset of the content
    uint32_t from;  // content byte
    size_t n;
  };
  const Case cases[] = {
      {76, 0, 5},
      {76, 5, 59},
      {76, 64, 1},
      {76, 65, 4095},
      {76, 0, 4096},
      {76, 4096, 4096},
      {76, 8192, 4097},
      {76, 63, 130},
      {4096, 0, 64},
      {4096, 4095, 2},
      {4096, 12289, 33},
      {76, 1u << 20, 4096},
      {76, (1u << 20) + 4096, 1},
      {(int64_t{1} << 31) - 1, 0, 100},
      {76, 0x7FFFFF00, 0xFF},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "start " << k.start << " from " << k.from << " n " << k.n);
    uint8_t nonce[24] = {};
    for (int i = 0; i < 8; ++i) nonce[i] = static_cast<uint8_t>(k.start >> (8 * i));
    nonce[8] = kPieceContent;
    Bytes expected = Sodium_Stream(k.from / 64, k.from % 64, k.n, Bytes(nonce, nonce + 24), key);
    CFS_Content content;
    content.start = k.start;
    content.done = k.from;
    Bytes got(k.n);
    ASSERT_TRUE(CFS_Content_Encode(&content, got.data(), got.data(), k.n));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(content.done, k.from + k.n);
  }
  CFS_Forget_Container();
}

}  // namespace
