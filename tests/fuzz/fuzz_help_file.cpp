// Help files from damaged or hostile bytes: the parser either refuses the
// file with a line number inside it, or gives topics the help window can
// show as they stand.
#include <algorithm>
#include <cstring>
#include <string>

#include "kit/help_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool Name_Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

void Check_Doc(const Help_Doc& doc) {
  for (const Help_Page& page : doc.topics) {
    FUZZ_REQUIRE(!page.name.empty() && page.name.size() <= kHelpMaxName);
    FUZZ_REQUIRE(std::all_of(page.name.begin(), page.name.end(), Name_Char));
    FUZZ_REQUIRE(page.title.size() <= kHelpMaxTitle);
    FUZZ_REQUIRE(Help_FindTopic(doc, page.name.c_str()) == &page);
    for (const std::string& line : page.lines) {
      FUZZ_REQUIRE(line.size() <= kHelpMaxColumns);
      FUZZ_REQUIRE(line.find('\0') == std::string::npos && line.find('\r') == std::string::npos);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  Help_Doc doc;
  int bad_line = -1;
  int status = Help_ParseText(text, size, &doc, &bad_line);
  FUZZ_REQUIRE(status == kHelpOk || status == kHelpDamaged);
  if (status == kHelpOk) {
    Check_Doc(doc);
  } else {
    // The first bad line, or the one just past the end for a missing @end.
    size_t lines = static_cast<size_t>(std::count(text, text + size, '\n')) + 1;
    FUZZ_REQUIRE(bad_line >= 0 && static_cast<size_t>(bad_line) <= lines + 1);
    FUZZ_REQUIRE(doc.topics.empty());
  }
  // Parsing keeps no state between files.
  FUZZ_REQUIRE(Help_ParseText(text, size, nullptr) == status);
  return 0;
}
