#include "platform/dos/dos_env.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "platform/dos/dos_stream.h"

namespace {

// The most a DOS environment held; a SET that would pass it is dropped
// ("Out of environment space"), so no start-up file can make it grow
// without end (set path=%path%%path% on many lines).
constexpr size_t kEnvironmentSpace = 32768;

// Variables set by the batch file, upper-case names; an empty optional is a
// variable it removed.
std::map<std::string, std::optional<std::string>>& BatchEnv() {
  static std::map<std::string, std::optional<std::string>> env;
  return env;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

std::string TrimRight(std::string s) {
  while (!s.empty() && Blank(s.back())) s.pop_back();
  return s;
}

// false when the result would not fit in the environment.
bool Expand(const std::string& text, std::string* result) {
  std::string& out = *result;
  out.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    if (out.size() > kEnvironmentSpace) return false;
    size_t open = text.find('%', pos);
    size_t close = open == std::string::npos ? open : text.find('%', open + 1);
    if (close == std::string::npos) {
      out += text.substr(pos);
      break;
    }
    out += text.substr(pos, open - pos);
    std::string name = text.substr(open + 1, close - open - 1);
    std::string value;
    if (name.empty()) {
      out += '%';
    } else if (Dos_GetEnv(name.c_str(), &value)) {
      out += value;
    }
    pos = close + 1;
  }
  return out.size() <= kEnvironmentSpace;
}

size_t& SpaceUsed() {
  static size_t used = 0;
  return used;
}

size_t Room(const std::string& name) {
  auto it = BatchEnv().find(name);
  return it != BatchEnv().end() && it->second ? name.size() + it->second->size() + 2 : 0;
}

void Remove(const std::string& name) {
  SpaceUsed() -= Room(name);
  BatchEnv()[name] = std::nullopt;
}

// Sets a variable when the environment has room for it.
void Put(const std::string& name, const std::string& value) {
  size_t now = SpaceUsed() - Room(name);
  if (now + name.size() + value.size() + 2 > kEnvironmentSpace) return;
  BatchEnv()[name] = value;
  SpaceUsed() = now + name.size() + value.size() + 2;
}

// True when `line` starts with the command word `word` (any case) followed
// by one of `after` or its end; *rest is what follows the word.
bool Command(const std::string& line, const char* word, const char* after, std::string* rest) {
  std::string w = word;
  if (line.size() < w.size() || Upper(line.substr(0, w.size())) != w) return false;
  if (line.size() > w.size() && !std::strchr(after, line[w.size()])) return false;
  *rest = line.substr(w.size());
  return true;
}

void TakeLine(std::string line) {
  size_t start = 0;
  while (start < line.size() && (Blank(line[start]) || line[start] == '@')) ++start;
  line = line.substr(start);
  std::string rest;
  if (Command(line, "SET", " \t", &rest)) {
    size_t b = 0;
    while (b < rest.size() && Blank(rest[b])) ++b;
    size_t eq = rest.find('=', b);
    if (eq == std::string::npos || eq == b) return;
    std::string name = Upper(TrimRight(rest.substr(b, eq - b)));
    std::string value;
    if (!Expand(rest.substr(eq + 1), &value)) return;
    value = TrimRight(value);
    if (value.empty()) {
      Remove(name);
    } else {
      Put(name, value);
    }
  } else if (Command(line, "PATH", " \t=;", &rest)) {
    size_t b = 0;
    while (b < rest.size() && (Blank(rest[b]) || rest[b] == '=')) ++b;
    std::string value = TrimRight(rest.substr(b));
    if (value.empty()) return;  // PATH alone shows the path
    // "PATH ;" clears it.
    std::string path;
    if (value != ";" && !Expand(value, &path)) return;
    Put("PATH", TrimRight(path));
  }
}

std::string HostPathMapped() {
  const char* host = std::getenv("PATH");
  if (!host) return "";
  std::string out, item;
  std::string all = host;
  size_t pos = 0;
  while (pos <= all.size()) {
    size_t end = all.find(':', pos);
    if (end == std::string::npos) end = all.size();
    item = all.substr(pos, end - pos);
    pos = end + 1;
    std::string dos;
    if (item.empty() || item[0] != '/' || !Dos_FromHostPath(item, &dos)) continue;
    if (!out.empty()) out += ';';
    out += dos;
  }
  return out;
}

}  // namespace

std::string Dos_PathVariable() {
  if (const char* dos = std::getenv("DOS_PATH")) return dos;
  auto it = BatchEnv().find("PATH");
  if (it != BatchEnv().end()) return it->second.value_or("");
  return HostPathMapped();
}

bool Dos_GetEnv(const char* name, std::string* value) {
  if (!name || !*name) return false;
  std::string upper = Upper(name);
  if (upper == "PATH") {
    if (value) *value = Dos_PathVariable();
    return true;
  }
  auto it = BatchEnv().find(upper);
  if (it != BatchEnv().end()) {
    if (!it->second) return false;
    if (value) *value = *it->second;
    return true;
  }
  const char* v = std::getenv(name);
  if (!v) v = std::getenv(upper.c_str());
  if (!v) return false;
  if (value) *value = v;
  return true;
}

void Dos_SetBatchEnv(const std::string& text) {
  BatchEnv().clear();
  SpaceUsed() = 0;
  size_t pos = 0;
  // Ctrl-Z ends a DOS text file.
  size_t end = text.find('\x1a');
  if (end == std::string::npos) end = text.size();
  while (pos < end) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos || nl > end) nl = end;
    std::string line = text.substr(pos, nl - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    TakeLine(line);
    pos = nl + 1;
  }
}

void Dos_LoadAutoexecEnv() {
  std::string text;
  if (FILE* f = Dos_FOpen("C:\\AUTOEXEC.BAT", "rb")) {
    // Far more than any start-up file holds; the rest is not read.
    constexpr size_t kMost = 1 << 20;
    char buf[4096];
    size_t n;
    while (text.size() < kMost && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  Dos_SetBatchEnv(text);
}
