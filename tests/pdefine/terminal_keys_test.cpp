#include "pdefine/terminal_keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Keys a terminal's bytes give; a wait for a byte that has not come ends it.
std::vector<int> Fold(const std::string& bytes) {
  std::deque<int> input(bytes.begin(), bytes.end());
  auto read = [&](int) {
    if (input.empty()) return -1;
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

}  // namespace
