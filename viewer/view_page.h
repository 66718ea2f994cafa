#pragma once
// One page of the viewer: 15 display lines of up to 132 columns.
#include <array>
#include <cstdint>
#include <string>

constexpr int kViewRows = 15;
constexpr int kViewColumns = 132;
// Content bytes one page may take; 15 lines never need more.
constexpr int kPageBytes = 2000;

constexpr uint8_t kPageFirst = 1;  // starts at the content's first byte
constexpr uint8_t kPageLast = 2;   // nothing follows it

struct View_Page {
  std::array<std::string, kViewRows> lines;  // empty: an absent line
  uint8_t flags = 0;
  void Empty() {
    for (std::string& l : lines) l.clear();
    flags = 0;
  }
};
