#include "platform/secret/secret_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Secret_Buffer, ZeroedAlignedForHashStatesAndReleasable) {
  for (size_t n : {1u, 33u, 260u, 384u, 5000u}) {
    auto* p = static_cast<uint8_t*>(Secret_Alloc(n));
    ASSERT_NE(p, nullptr);
    // A size of whole 64-byte units (a hash state is 384) keeps that alignment.
    if (n % 64 == 0) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u) << n;
    }
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(p[i], 0) << n;
    p[n - 1] = 0xAA;  // the last byte is usable
    Secret_Free(p);
  }
  Secret_Free(nullptr);
}

// The block ends where the guard page begins: the first byte past its end
// faults at once instead of going unseen.
TEST(Secret_BufferDeathTest, WritePastTheEndFaults) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (size_t n : {1u, 33u, 384u}) {
    EXPECT_DEATH(
        {
          auto* volatile p = static_cast<uint8_t*>(Secret_Alloc(n));
          p[n] = 1;
        },
        "")
        << n;
  }
}

}  // namespace
