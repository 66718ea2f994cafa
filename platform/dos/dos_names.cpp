#include "platform/dos/dos_names.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

bool ForbiddenChar(unsigned char c) {
  return c < '!' || std::strchr("\"*,/:;<>?\\", c) != nullptr;
}

std::string Upper(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Upper-cased alias character for one host byte; 0 to drop it.
char AliasChar(unsigned char c) {
  if (c == ' ' || c == '.') return 0;
  if (c >= 0x80 || ForbiddenChar(c) || c == 0x7F) return '_';
  return static_cast<char>(std::toupper(c));
}

// Stem characters of a byte range; one '_' per non-ASCII character.
std::string StemPart(const std::string& s, size_t from, size_t to, size_t limit) {
  std::string out;
  for (size_t i = from; i < to && out.size() < limit; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80 && c < 0xC0) continue;  // UTF-8 continuation byte
    char a = AliasChar(c);
    if (a) out += a;
  }
  return out;
}

}  // namespace

bool Dos_ValidName(const char* name) {
  if (!name) return false;
  size_t len = std::strlen(name);
  if (len < 1 || len > 12) return false;
  const char* dot = nullptr;
  for (size_t i = 0; i < len; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (ForbiddenChar(c)) return false;
    if (c == '.') {
      if (dot || i == 0 || i > 8) return false;
      dot = name + i;
    }
  }
  if (dot) return std::strlen(dot + 1) <= 3;
  return len <= 8;
}

bool Dos_IsDeviceName(const char* name) {
  if (!name) return false;
  std::string base = name;
  size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  base = Upper(base);
  if (base == "NUL" || base == "CON" || base == "PRN" || base == "AUX") return true;
  if (base.size() == 4 && base.compare(0, 3, "LPT") == 0 && base[3] >= '1' && base[3] <= '9')
    return true;
  if (base.size() == 4 && base.compare(0, 3, "COM") == 0 && base[3] >= '1' && base[3] <= '4')
    return true;
  return false;
}

bool Dos_NaturalCandidate(const std::string& host_name) {
  if (host_name.empty() || host_name.back() == '.') return false;
  for (unsigned char c : host_name)
    if (c > 0x7E) return false;
  return Dos_ValidName(host_name.c_str()) && !Dos_IsDeviceName(host_name.c_str());
}

void Dos_AliasStem(const std::string& host_name, std::string* base, std::string* ext) {
  size_t start = 0;
  while (start < host_name.size() && (host_name[start] == '.' || host_name[start] == ' ')) ++start;
  size_t dot = host_name.rfind('.');
  if (dot == std::string::npos || dot < start) dot = host_name.size();
  *base = StemPart(host_name, start, dot, 8);
  *ext = dot < host_name.size() ? StemPart(host_name, dot + 1, host_name.size(), 3) : "";
  if (base->empty()) *base = "_";
}

std::vector<std::string> Dos_MapNames(const std::vector<std::string>& host_names) {
  const size_t n = host_names.size();
  std::vector<std::string> dos(n);
  std::unordered_map<std::string, int> natural_count;
  natural_count.reserve(n * 2);
  std::vector<char> candidate(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (!Dos_NaturalCandidate(host_names[i])) continue;
    candidate[i] = 1;
    dos[i] = Upper(host_names[i]);
    ++natural_count[dos[i]];
  }
  std::unordered_set<std::string> taken;
  taken.reserve(n * 2);
  std::vector<size_t> aliased;
  for (size_t i = 0; i < n; ++i) {
    if (candidate[i] && natural_count[dos[i]] == 1) {
      taken.insert(dos[i]);
    } else {
      dos[i].clear();
      aliased.push_back(i);
    }
  }
  if (aliased.empty()) return dos;
  std::sort(aliased.begin(), aliased.end(),
            [&](size_t a, size_t b) { return host_names[a] < host_names[b]; });
  for (size_t i : aliased) {
    std::string base, ext;
    Dos_AliasStem(host_names[i], &base, &ext);
    for (int k = 1; k <= 999999; ++k) {
      std::string tail = "~" + std::to_string(k);
      std::string name = base.substr(0, 8 - tail.size()) + tail;
      if (!ext.empty()) name += "." + ext;
      if (taken.insert(name).second) {
        dos[i] = name;
        break;
      }
    }
  }
  return dos;
}

bool Dos_HasWildcard(const char* pattern) {
  return pattern && std::strpbrk(pattern, "*?") != nullptr;
}

namespace {

// Splits a name into the 11-character FCB form, '*' filling its field.
void FcbForm(const char* s, char out[11], bool pattern) {
  std::memset(out, ' ', 11);
  const char* dot = std::strrchr(s, '.');
  if (std::strcmp(s, ".") == 0 || std::strcmp(s, "..") == 0) dot = nullptr;
  size_t name_len = dot ? static_cast<size_t>(dot - s) : std::strlen(s);
  auto fill = [&](const char* from, size_t len, char* field, size_t width) {
    for (size_t i = 0, o = 0; i < len && o < width; ++i) {
      char c = static_cast<char>(std::toupper(static_cast<unsigned char>(from[i])));
      if (pattern && c == '*') {
        while (o < width) field[o++] = '?';
        return;
      }
      field[o++] = c;
    }
  };
  fill(s, name_len, out, 8);
  if (dot) fill(dot + 1, std::strlen(dot + 1), out + 8, 3);
}

}  // namespace

bool Dos_MatchPattern(const char* pattern, const char* dos_name) {
  if (!pattern || !dos_name) return false;
  char p[11], n[11];
  FcbForm(pattern, p, true);
  FcbForm(dos_name, n, false);
  for (int i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}
