// mkhelp build ATTRS SOURCE REQUIRED OUT.hlp
// mkhelp check FILE.hlp REQUIRED
// Builds a help file (docs/help-files.md) from the UTF-8 topic source and the
// attribute lines of one kind of display, or checks a built one. REQUIRED
// lists the topic names the programs ask for, one a line.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "kit/help_file.h"
#include "tools/cp437_text.h"
#include "tools/text_file.h"

namespace {

// Splits text into lines for Build and HasTopics. One trailing CR is dropped, so CRLF and LF
// sources give the same result. Blank lines stay in the list, because Build counts entries to get
// source line numbers.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// Every required topic is present; complains about each missing one.
bool HasTopics(const Help_Doc& file, const char* required_path, const char* what) {
  std::string text;
  if (!ReadText(required_path, &text)) {
    std::fprintf(stderr, "mkhelp: cannot read %s\n", required_path);
    return false;
  }
  bool ok = true;
  for (const std::string& name : Lines(text)) {
    // Names are compared untrimmed, so a stray space at the end of a line becomes part of the
    // topic looked up.
    if (name.empty() || name[0] == '#') continue;
    if (!Help_FindTopic(file, name.c_str())) {
      std::fprintf(stderr, "%s: no topic \"%s\"\n", what, name.c_str());
      ok = false;
    }
  }
  return ok;
}

int Build(const char* attrs_path, const char* source_path, const char* required, const char* out) {
  std::string attrs, source;
  if (!ReadText(attrs_path, &attrs) || !ReadText(source_path, &source)) {
    std::fprintf(stderr, "mkhelp: cannot read %s or %s\n", attrs_path, source_path);
    return 1;
  }
  // Output lines and where each came from, for messages.
  std::vector<std::string> lines{"CFHELP 1"};
  // Runs parallel to `lines`: a push to one needs a push to the other, or messages name the wrong
  // source line.
  std::vector<std::string> origin{"header"};
  auto add = [&](const char* path, const std::string& text) {
    int n = 0;
    for (const std::string& l : Lines(text)) {
      ++n;
      if (!l.empty() && l[0] == '#') continue;  // source comments
      lines.push_back(l);
      origin.push_back(std::string(path) + ":" + std::to_string(n));
    }
  };
  add(attrs_path, attrs);
  add(source_path, source);
  lines.push_back("@end");
  origin.push_back("end");

  std::string data;
  // Converting line by line ties a failure to its origin entry; the byte offset in the message
  // then counts from the start of that line.
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string cp437, error;
    if (!Utf8_To_Cp437(lines[i], &cp437, &error)) {
      std::fprintf(stderr, "%s: %s\n", origin[i].c_str(), error.c_str());
      return 1;
    }
    data += cp437 + "\r\n";
  }
  Help_Doc file;
  int bad = 0;
  // The finished bytes are parsed before anything is written, so a source that fails here or lacks
  // a topic leaves an existing output file as it was.
  if (Help_ParseText(data.data(), data.size(), &file, &bad) != kHelpOk) {
    const size_t i = bad > 0 ? bad - 1 : 0;
    std::fprintf(stderr, "%s: not a valid help line (at most %d columns, known @ directives): %s\n",
                 i < origin.size() ? origin[i].c_str() : "?", kHelpMaxColumns,
                 i < lines.size() ? lines[i].c_str() : "");
    return 1;
  }
  if (!HasTopics(file, required, source_path)) return 1;

  // Written under a side name and renamed last, so a failed write does not leave a half-written
  // file at `out`.
  const std::string tmp = std::string(out) + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  bool ok = f && std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // Buffered data may reach the disk only in fclose, so its result counts as part of the write.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok || std::rename(tmp.c_str(), out) != 0) {
    std::fprintf(stderr, "mkhelp: cannot write %s\n", out);
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}

int Check(const char* path, const char* required) {
  Help_Doc file;
  int bad = 0;
  switch (Help_LoadFile(path, &file, &bad)) {
    case kHelpOk:
      break;
    case kHelpMissing:
      std::fprintf(stderr, "%s: cannot read\n", path);
      return 1;
    default:
      std::fprintf(stderr, "%s: damaged at line %d\n", path, bad);
      return 1;
  }
  return HasTopics(file, required, path) ? 0 : 1;
}

}  // namespace

// Exit codes: 0 for success, 1 for a failed build or check, 2 for wrong usage. argc includes the
// program name, so the four build arguments and the command make 6.
int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "build" && argc == 6) return Build(argv[2], argv[3], argv[4], argv[5]);
  if (cmd == "check" && argc == 4) return Check(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: mkhelp build ATTRS SOURCE REQUIRED OUT.hlp\n"
               "       mkhelp check FILE.hlp REQUIRED\n");
  return 2;
}
