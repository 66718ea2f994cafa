/*
 * Turns raw terminal bytes into console key codes with Pd_FoldTerminalKey and compares them with
 * the expected list. That function pulls bytes from a read callback and may leave further keys in
 * the pending queue, so both helpers call it until input and queue are empty. Fold ignores time,
 * while FoldTimed gives bytes arrival times to test the wait after Esc.
 */
#include "pdefine/terminal_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

// Keys a terminal's bytes give; a wait for a byte that has not come ends it.
std::vector<int> Fold(const std::string& bytes) {
  std::deque<int> input(bytes.begin(), bytes.end());
  auto read = [&](int) {
    if (input.empty()) return -1;
    // Plain char may be negative; the cast restores 0..255, so no byte is mistaken for the -1 that
    // means none came.
    int b = static_cast<unsigned char>(input.front());
    input.pop_front();
    return b;
  };
  std::deque<int> pending;
  std::vector<int> keys;
  while (!input.empty() || !pending.empty()) keys.push_back(Pd_FoldTerminalKey(read, &pending));
  return keys;
}

TEST(TerminalKeys, SequencesFoldToConsoleKeys) {
  struct Case {
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      {"a\r", {'a', 13}},
      {"\x7f", {8}},
      {"\x1b", {27}},
      {"\x1b\x1b", {27, 27}},
      {"\x1bx", {27, 'x'}},
      {"\x1b[A1", {0, '1'}},
      {"\x1b[1;5C\x1b[15~", {0, 0}},
      {"\x1bOM", {13}},
      {"\x1bOP", {0}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.keys, Fold(c.bytes)) << c.bytes.substr(1);
}

// Bytes that arrive after gaps (ms) on a virtual clock: a wait that ends
// before the next byte's time gives none.
std::vector<int> FoldTimed(const std::vector<std::pair<int, char>>& arrivals, int esc_wait_ms) {
  // Times are absolute sums of the gaps: gaps of 0, 40 and 0 ms arrive at 0, 40 and 40.
  std::deque<std::pair<int64_t, int>> input;
  int64_t at = 0;
  for (const auto& [gap, byte] : arrivals) {
    at += gap;
    input.emplace_back(at, static_cast<unsigned char>(byte));
  }
  int64_t now = 0;
  auto read = [&](int timeout_ms) {
    if (input.empty()) return -1;
    // A negative timeout waits without limit. With a wait of 25, an Esc at 0 and '[' at 40, the
    // clock stops at 25 and no byte is given; a byte due exactly at the deadline still counts.
    if (timeout_ms >= 0 && input.front().first > now + timeout_ms) {
      now += timeout_ms;
      return -1;
    }
    now = std::max(now, input.front().first);
    int b = input.front().second;
    input.pop_front();
    return b;
  };
  std::deque<int> pending;
  std::vector<int> keys;
  while (!input.empty() || !pending.empty())
    keys.push_back(Pd_FoldTerminalKey(read, &pending, esc_wait_ms));
  return keys;
}

TEST(TerminalKeys, AnArrowSentSlowlyStaysAKeyWithinTheEscWait) {
  struct Case {
    const char* what;
    int gap_ms;  // between the Esc and the rest of the arrow
    int wait_ms;
    std::vector<int> keys;
  } cases[] = {
      {"over ssh, default wait", 40, PD_ESC_WAIT_MS, {0}},
      {"slower than the wait", 150, PD_ESC_WAIT_MS, {27, '[', 'B'}},
      {"a short ESCDELAY", 40, 25, {27, '[', 'B'}},
      {"a long ESCDELAY", 250, 300, {0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.keys, FoldTimed({{0, '\x1b'}, {c.gap_ms, '['}, {0, 'B'}}, c.wait_ms)) << c.what;
  }
}

TEST(TerminalKeys, ASequenceCutOffByTheWaitIsDroppedWhole) {
  // The unfinished sequence becomes a single 0, and the late x stays a key of its own.
  EXPECT_EQ((std::vector<int>{0, 'x'}), FoldTimed({{0, '\x1b'}, {0, '['}, {500, 'x'}}, 100));
}

}  // namespace
