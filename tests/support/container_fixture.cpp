/*
 * Decodes checked-in hex text into bytes, and can write the secure reference to disk after an
 * optional edit in memory.
 */
#include "tests/support/container_fixture.h"

#include <cctype>
#include <fstream>
#include <sstream>

std::string Container_Fixture(const char* name) {
  std::ifstream in(std::string(CONTAINER_FIXTURE_DIR) + "/" + name);
  std::string bytes;
  int high = -1;
  for (std::string line; std::getline(in, line);) {
    for (char ch : line.substr(0, line.find('#'))) {
      if (!std::isxdigit(static_cast<unsigned char>(ch))) continue;
      int v = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : std::tolower(ch) - 'a' + 10;
      if (high < 0) {
        // high keeps the first digit of a pair, or -1 between pairs. It outlives the line, so 4
        // ending one line and f starting the next give 0x4f.
        high = v;
      } else {
        bytes += static_cast<char>(high << 4 | v);
        high = -1;
      }
    }
  }
  return bytes;
}

void Put_Reference_Container(const std::string& path, void (*edit)(std::string*)) {
  std::string bytes = Container_Fixture("reference_secure.hex");
  if (edit) edit(&bytes);
  std::ofstream(path, std::ios::binary) << bytes;
}
