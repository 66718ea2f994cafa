#pragma once
#include <string>

// A file the build puts beside the programs (screen and help files, the
// programs themselves). SUITE_BUILD_DIR is set by the test targets.
inline std::string Build_File(const char* name) {
  return std::string(SUITE_BUILD_DIR) + name;
}
