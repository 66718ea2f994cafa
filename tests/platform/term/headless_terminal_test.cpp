/*
 * Runs a scripted terminal on a simulated clock. A test queues steps with delays, then calls
 * read_input, which moves now_ms on and hands over the bytes of a step once it is due. The idle
 * flag passed to the read decides whether ordinary steps may run at all, while type-ahead needs
 * only the time.
 */
#include "platform/term/headless_terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// n is the byte count, 0 when the wait ran out, or -1 at the end of input.
struct Read {
  int n;
  std::string bytes;
};

// cap must not exceed 64, the size of the local buffer.
Read ReadOnce(HeadlessTerminal& t, int timeout, bool idle, size_t cap = 64) {
  uint8_t buf[64];
  int n = t.read_input(buf, cap, timeout, idle);
  return Read{n, n > 0 ? std::string(reinterpret_cast<char*>(buf), n) : std::string()};
}

TEST(HeadlessTerminal, TypedKeysWaitForAnIdleProgram) {
  HeadlessTerminal t;
  t.type("a", 100);
  // Busy program: the step is not due, time passes by the wait.
  Read r = ReadOnce(t, 50, false);
  EXPECT_EQ(r.n, 0);
  EXPECT_EQ(t.now_ms(), 50);
  r = ReadOnce(t, 200, false);
  EXPECT_EQ(r.n, 0);
  EXPECT_EQ(t.now_ms(), 250);
  // Idle now, and the delay has long passed: delivered at once.
  r = ReadOnce(t, 1000, true);
  EXPECT_EQ(r.bytes, "a");
  EXPECT_EQ(t.now_ms(), 250);
}

TEST(HeadlessTerminal, DelayCountsFromThePreviousStep) {
  HeadlessTerminal t;
  t.type("a", 100);
  t.type("b", 30);
  EXPECT_EQ(ReadOnce(t, 20, true).n, 0);  // not yet due
  EXPECT_EQ(t.now_ms(), 20);
  // "a" falls due at 100, so the read that starts at 20 stops there. "b" counts its 30 ms from
  // that point and comes at 130.
  EXPECT_EQ(ReadOnce(t, 1000, true).bytes, "a");
  EXPECT_EQ(t.now_ms(), 100);
  EXPECT_EQ(ReadOnce(t, 1000, true).bytes, "b");
  EXPECT_EQ(t.now_ms(), 130);
}

TEST(HeadlessTerminal, TypeAheadIsDueByTimeAlone) {
  HeadlessTerminal t;
  t.type_ahead("x", 500);
  EXPECT_EQ(ReadOnce(t, 300, false).n, 0);
  EXPECT_EQ(t.now_ms(), 300);
  // The wait ends early when the step falls due inside it.
  EXPECT_EQ(ReadOnce(t, 1000, false).bytes, "x");
  EXPECT_EQ(t.now_ms(), 500);
}

TEST(HeadlessTerminal, CallStepsRunAndTheReadGoesOn) {
  HeadlessTerminal t;
  int calls = 0;
  int64_t seen_at = -1;
  t.when_idle(
      [&] {
        ++calls;
        seen_at = t.now_ms();
      },
      40);
  t.type("k", 10);
  EXPECT_EQ(ReadOnce(t, 30, false).n, 0);
  EXPECT_EQ(calls, 0);  // not idle: nothing runs
  // One read covers both steps: the callback runs at 40, then "k" follows 10 ms later at 50.
  EXPECT_EQ(ReadOnce(t, 1000, true).bytes, "k");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen_at, 40);
  EXPECT_EQ(t.now_ms(), 50);
}

TEST(HeadlessTerminal, ResizeIsReportedOnce) {
  HeadlessTerminal t;
  // The new size takes effect only when a read passes the 5 ms mark, and that read still returns 0
  // because a resize carries no bytes.
  t.resize(30, 100, 5);
  EXPECT_FALSE(t.take_resized());
  EXPECT_EQ(ReadOnce(t, 100, true).n, 0);
  EXPECT_EQ(t.rows(), 30);
  EXPECT_EQ(t.cols(), 100);
  EXPECT_TRUE(t.take_resized());
  EXPECT_FALSE(t.take_resized());
}

TEST(HeadlessTerminal, EndOfScriptIsEndOfInputOnlyWhenIdle) {
  HeadlessTerminal t;
  EXPECT_TRUE(t.script_done());
  EXPECT_EQ(ReadOnce(t, 25, false).n, 0);
  EXPECT_EQ(t.now_ms(), 25);
  EXPECT_EQ(ReadOnce(t, 25, true).n, -1);
}

TEST(HeadlessTerminal, LongStepsComeInPieces) {
  HeadlessTerminal t;
  t.type("abcdef");
  EXPECT_EQ(ReadOnce(t, 0, true, 4).bytes, "abcd");
  EXPECT_EQ(ReadOnce(t, 0, false, 4).bytes, "ef");  // the rest is already there
  EXPECT_TRUE(t.script_done());
}

TEST(HeadlessTerminal, OutputBellsAndStartStop) {
  HeadlessTerminal t(24, 80, false);
  EXPECT_FALSE(t.has_colour());
  EXPECT_TRUE(t.start());
  t.write_output("ab");
  t.write_output("c");
  t.bell();
  t.stop();
  // A second stop in a row isn't counted.
  t.stop();
  EXPECT_EQ(t.output(), "abc");
  EXPECT_EQ(t.bells(), 1);
  EXPECT_EQ(t.start_count(), 1);
  EXPECT_EQ(t.stop_count(), 1);
  EXPECT_FALSE(t.started());
}

}  // namespace
