#pragma once
// Page starts as the page reader finds them: Split_Lines over at most one
// page's bytes from each start until a page takes every byte left.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/split_lines.h"

inline std::vector<size_t> Reader_Starts(const std::string& text) {
  std::vector<size_t> starts{0};
  auto bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (;;) {
    size_t pos = starts.back();
    auto n = static_cast<int32_t>(std::min<size_t>(text.size() - pos, kPageBytes));
    int32_t rest = n;
    View_Page page;
    Split_Lines(&page, bytes + pos, &rest, false);
    if (rest == 0) return starts;
    starts.push_back(pos + static_cast<size_t>(n - rest));
  }
}
