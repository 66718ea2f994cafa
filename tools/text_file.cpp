/*
 * Loads a file in binary mode, so callers see its line ends unchanged.
 */
#include "tools/text_file.h"

#include <fstream>
#include <sstream>

bool ReadText(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}
