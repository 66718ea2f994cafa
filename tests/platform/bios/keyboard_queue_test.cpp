/*
 * Exercises the keyboard ring with keys entering at either end and leaving at the front. A put
 * returns 0 when the key is stored and 1 when the ring is full, which leaves the queued keys
 * untouched. The ring is global, so the fixture resets it before each test.
 */
#include "platform/bios/keyboard_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/term/signals.h"

namespace {

// Gives each small index its own key, so order can be checked: Key(3) is {'d', 3}.
PcKey Key(int i) {
  return PcKey{static_cast<uint8_t>('a' + i), static_cast<uint8_t>(i)};
}

std::vector<PcKey> Drain() {
  std::vector<PcKey> keys;
  PcKey k;
  while (Kbq_Get(&k)) keys.push_back(k);
  return keys;
}

class KeyboardQueue : public ::testing::Test {
 protected:
  void SetUp() override { Kbq_Reset(); }
};

TEST_F(KeyboardQueue, EndKeysComeOutInOrder) {
  EXPECT_FALSE(Kbq_Peek(nullptr));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Kbq_PutEnd(Key(i)), 0);
  EXPECT_EQ(Kbq_Count(), 3);
  PcKey k;
  ASSERT_TRUE(Kbq_Peek(&k));
  EXPECT_EQ(k, Key(0));
  EXPECT_EQ(Kbq_Count(), 3);  // peeking leaves it there
  EXPECT_EQ(Drain(), (std::vector<PcKey>{Key(0), Key(1), Key(2)}));
  EXPECT_FALSE(Kbq_Get(&k));
}

TEST_F(KeyboardQueue, FrontKeyIsReadFirst) {
  Kbq_PutEnd(Key(1));
  Kbq_PutEnd(Key(2));
  EXPECT_EQ(Kbq_PutFront(Key(0)), 0);
  EXPECT_EQ(Drain(), (std::vector<PcKey>{Key(0), Key(1), Key(2)}));
}

// Head and tail wrap around the 16 slots, from either end.
TEST_F(KeyboardQueue, WrapsAroundTheRing) {
  PcKey k;
  // Two keys in and two out per round send 80 keys through 16 slots, which wraps the ring five
  // times while it stays nearly empty.
  for (int round = 0; round < 40; ++round) {
    ASSERT_EQ(Kbq_PutEnd(Key(round % 20)), 0);
    ASSERT_EQ(Kbq_PutEnd(Key((round + 1) % 20)), 0);
    ASSERT_TRUE(Kbq_Get(&k));
    EXPECT_EQ(k, Key(round % 20));
    ASSERT_TRUE(Kbq_Get(&k));
  }
  EXPECT_EQ(Kbq_Count(), 0);
  for (int i = 0; i < 20; ++i) {  // front stuffing walks the head backwards past the start
    ASSERT_EQ(Kbq_PutFront(Key(i)), 0);
    ASSERT_TRUE(Kbq_Get(&k));
    EXPECT_EQ(k, Key(i));
  }
}

TEST_F(KeyboardQueue, HoldsFifteenKeys) {
  for (int i = 0; i < 15; ++i) ASSERT_EQ(Kbq_PutEnd(Key(i)), 0) << i;
  // Full means 15 keys in 16 slots: with a sixteenth, equal head and tail could mean full or
  // empty. All four ways of putting a key obey the same limit.
  EXPECT_EQ(Kbq_PutEnd(Key(15)), 1);
  EXPECT_EQ(Kbq_PutFront(Key(16)), 1);
  EXPECT_EQ(Kbq_PutEndFromSignal(Key(17)), 1);
  EXPECT_EQ(Kbq_PutFrontFromSignal(Key(18)), 1);
  EXPECT_EQ(Kbq_Count(), 15);
  std::vector<PcKey> keys = Drain();
  ASSERT_EQ(keys.size(), 15u);
  EXPECT_EQ(keys.front(), Key(0));
  EXPECT_EQ(keys.back(), Key(14));  // nothing was overwritten
}

TEST_F(KeyboardQueue, FrontStuffingFillsTheSameFifteen) {
  for (int i = 0; i < 15; ++i) ASSERT_EQ(Kbq_PutFront(Key(i)), 0) << i;
  EXPECT_EQ(Kbq_PutFront(Key(15)), 1);
  EXPECT_EQ(Kbq_PutEnd(Key(15)), 1);
  std::vector<PcKey> keys = Drain();
  ASSERT_EQ(keys.size(), 15u);
  // The key stuffed last is read first, so the order is reversed.
  EXPECT_EQ(keys.front(), Key(14));
}

TEST_F(KeyboardQueue, FlushReportsTheKeysDropped) {
  for (int i = 0; i < 5; ++i) Kbq_PutEnd(Key(i));
  EXPECT_EQ(Kbq_Flush(), 5);
  EXPECT_EQ(Kbq_Count(), 0);
  EXPECT_EQ(Kbq_Flush(), 0);
  // The ring must take keys again after a flush, with none of the dropped ones returning.
  Kbq_PutEnd(Key(7));
  EXPECT_EQ(Drain(), (std::vector<PcKey>{Key(7)}));
}

void ProbeHandler() {}

// Changes block the break signals for a moment and leave them as they were.
TEST_F(KeyboardQueue, LeavesTheBreakStateAsFound) {
  ASSERT_EQ(Sig_InstallBreak(ProbeHandler), 0);
  // Sig_Enable returns the state before the call, which lets the test read the state by setting
  // it.
  EXPECT_EQ(Sig_Enable(1), 1);
  Kbq_PutEnd(Key(0));
  EXPECT_EQ(Sig_Enable(1), 1) << "enabled again afterwards";
  Sig_Enable(0);
  Kbq_PutEnd(Key(1));
  // A null pointer discards the key; one is queued here, so the ring really changes while breaks
  // are disabled.
  Kbq_Get(nullptr);
  EXPECT_EQ(Sig_Enable(1), 0) << "a caller that disabled breaks keeps them disabled";
  Sig_RestoreBreak();
}

}  // namespace
