/*
 * Reads help files into a Help_Doc and looks topics up by name. Help_ParseText does the checking
 * line by line: the magic line, then attributes, then topics with their text, then the end line.
 * It fills a local document and hands it over only when the whole input is sound, so a damaged
 * file leaves the caller's document as it was. The other functions add the reading from a host
 * path and the search.
 */
#include "kit/help_file.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kMagic = "CFHELP 1";

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "@attr NAME HH"
bool ParseAttr(std::string_view rest, Help_Doc* out) {
  // For "text 1F" the name is "text" and the value 1 * 16 + 15 = 31. A further blank makes the
  // value longer than two characters and is refused.
  const size_t sp = rest.find(' ');
  if (sp == std::string_view::npos) return false;
  const std::string_view name = rest.substr(0, sp), value = rest.substr(sp + 1);
  if (value.size() != 2 || HexDigit(value[0]) < 0 || HexDigit(value[1]) < 0) return false;
  const auto attr = static_cast<uint8_t>(HexDigit(value[0]) * 16 + HexDigit(value[1]));
  if (name == "text") {
    out->text_attr = attr;
  } else if (name == "title") {
    out->title_attr = attr;
  } else if (name == "frame") {
    out->frame_attr = attr;
  } else {
    return false;
  }
  return true;
}

// "@topic NAME" or "@topic NAME TITLE"
bool ParseTopic(std::string_view rest, Help_Doc* out) {
  // Only the first blank separates, so "INTRO Getting started" gives the title "Getting started".
  // Without a blank the whole rest is the name and the title is empty.
  const size_t sp = rest.find(' ');
  const std::string_view name = rest.substr(0, sp);
  const std::string_view title = sp == std::string_view::npos ? "" : rest.substr(sp + 1);
  if (name.empty() || name.size() > kHelpMaxName || title.size() > kHelpMaxTitle) return false;
  for (char c : name) {
    if (!IsNameChar(c)) return false;
  }
  // Names must be unique, since Help_FindTopic returns the first match and a second topic of that
  // name could not be reached.
  for (const Help_Page& t : out->topics) {
    if (t.name == name) return false;
  }
  out->topics.push_back(Help_Page{std::string(name), std::string(title), {}});
  return true;
}

// Splits off the next line; a CR before the LF is dropped. False for a NUL
// or a CR inside the line. Other codes below 20h are the CP437 symbols
// (arrows for the key names among them).
bool NextLine(std::string_view* data, std::string_view* line, bool* had_newline) {
  // "AB\r\nCD" gives the line "AB" and leaves "CD". A last line without LF takes all that remains,
  // and a CR at its end is then refused.
  const size_t lf = data->find('\n');
  *had_newline = lf != std::string_view::npos;
  std::string_view l = data->substr(0, lf);
  data->remove_prefix(*had_newline ? lf + 1 : data->size());
  if (*had_newline && !l.empty() && l.back() == '\r') l.remove_suffix(1);
  if (l.find('\0') != std::string_view::npos || l.find('\r') != std::string_view::npos) {
    return false;
  }
  *line = l;
  return true;
}

}  // namespace

int Help_ParseText(const char* data, size_t size, Help_Doc* out, int* bad_line) {
  Help_Doc file;
  std::string_view rest(data ? data : "", data ? size : 0);
  int number = 0;
  bool ended = false;
  // Reports the line being read at the moment of the call. Input over the size limit is refused
  // before the first line, so the number is 0 then.
  auto damaged = [&]() {
    if (bad_line) *bad_line = number;
    return kHelpDamaged;
  };
  if (size > kHelpMaxFile) return damaged();
  while (!rest.empty()) {
    std::string_view line;
    bool newline = false;
    ++number;
    if (!NextLine(&rest, &line, &newline)) return damaged();
    if (number == 1) {
      if (line != kMagic) return damaged();
      continue;
    }
    // A doubled @ stands for text that begins with one: "@@home" is stored as "@home". This test
    // must come before the one for a single @, which would take the line as a command.
    if (line.starts_with("@@")) {
      line.remove_prefix(1);
    } else if (line.starts_with("@")) {
      if (line == "@end") {
        ended = true;
        break;
      }
      // Attributes belong before the first topic; a later one fails both tests and counts as
      // damage.
      if (line.starts_with("@attr ") && file.topics.empty()) {
        if (!ParseAttr(line.substr(6), &file)) return damaged();
      } else if (line.starts_with("@topic ")) {
        if (!ParseTopic(line.substr(7), &file)) return damaged();
      } else {
        return damaged();
      }
      continue;
    }
    if (line.size() > kHelpMaxColumns) return damaged();
    // Before the first topic there is no page to add text to, so only empty lines are allowed
    // there.
    if (file.topics.empty()) {
      if (!line.empty()) return damaged();
      continue;
    }
    // Copies the characters, so the document does not depend on the caller's buffer.
    file.topics.back().lines.emplace_back(line);
  }
  // Nothing may follow the end line.
  ++number;
  // A file cut short lacks the end line and is refused here. One newline after "@end" is already
  // consumed, but even an empty line beyond it is damage.
  if (!ended || !rest.empty()) return damaged();
  if (out) *out = std::move(file);
  return kHelpOk;
}

int Help_LoadFile(const char* host_path, Help_Doc* out, int* bad_line) {
  if (!host_path) return kHelpMissing;
  FILE* f = std::fopen(host_path, "rb");
  if (!f) return kHelpMissing;
  std::string data;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    data.append(buf, n);
    // Enough has been read for Help_ParseText to refuse the size, so an oversized file gives
    // kHelpDamaged while a read error gives kHelpMissing.
    if (data.size() > kHelpMaxFile) break;
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return kHelpMissing;
  return Help_ParseText(data.data(), data.size(), out, bad_line);
}

// The result points into file.topics and is valid only while that document exists and its topics
// are unchanged.
const Help_Page* Help_FindTopic(const Help_Doc& file, const char* name) {
  if (!name) return nullptr;
  for (const Help_Page& t : file.topics) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

int Help_ReadTopic(const char* host_path, const char* name, Help_Doc* file,
                   const Help_Page** topic) {
  // Cleared first, so that each failure below leaves the caller a null topic.
  if (topic) *topic = nullptr;
  if (!file) return kHelpMissing;
  const int status = Help_LoadFile(host_path, file);
  if (status != kHelpOk) return status;
  const Help_Page* t = Help_FindTopic(*file, name);
  if (topic) *topic = t;
  return t ? kHelpOk : kHelpNoTopic;
}

bool Help_ReadTopic(const char* host_path, const char* name, std::vector<std::string>* lines) {
  Help_Doc file;
  const Help_Page* topic = nullptr;
  if (Help_ReadTopic(host_path, name, &file, &topic) != kHelpOk) return false;
  // The lines are copied because the document is local and goes away on return.
  if (lines) *lines = topic->lines;
  return true;
}
