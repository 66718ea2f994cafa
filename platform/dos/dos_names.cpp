/*
 * Converts names between UTF-8 host bytes and CP437, decides which host names can stand as DOS
 * names, and gives the others numbered aliases. Dos_NaturalName chains the steps: decode, check
 * the 8.3 form, refuse devices, upper-case. Dos_MapNames runs it over a whole directory first and
 * builds aliases from Dos_AliasStem for what is left. Pattern matching is separate and compares
 * fixed 11-character fields. No state is kept between calls, so an alias depends on the whole list
 * passed in.
 */
#include "platform/dos/dos_names.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/term/cp437.h"
#include "platform/term/screen_writer.h"

namespace {

// The comparison with '!' comes first and also catches NUL, which strchr would otherwise find as
// the terminator of its list.
bool ForbiddenChar(unsigned char c) {
  return c < '!' || std::strchr("\"*,/:;<>?\\", c) != nullptr;
}

// CP437 letters with both cases: lower, upper.
constexpr unsigned char kCasePairs[][2] = {
    {0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
    {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
};

unsigned char UpperChar(unsigned char c) {
  if (c < 0x80) return static_cast<unsigned char>(std::toupper(c));
  for (const auto& pair : kCasePairs)
    if (c == pair[0]) return pair[1];
  return c;
}

unsigned char LowerChar(unsigned char c) {
  if (c < 0x80) return static_cast<unsigned char>(std::tolower(c));
  for (const auto& pair : kCasePairs)
    if (c == pair[1]) return pair[0];
  return c;
}

// One code point of strict UTF-8 at s[*pos] (no overlong forms, no
// surrogates); -1 when the bytes are no UTF-8.
long NextCodePoint(const std::string& s, size_t* pos) {
  // On failure *pos stays where it was, so a caller has to stop at -1 or it would read the same
  // byte again.
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = byte(*pos);
  if (c < 0x80) {
    ++*pos;
    return c;
  }
  // C0h and C1h could only start overlong forms, and lead bytes above F4h would pass 10FFFFh, so
  // neither gets a length.
  int more = c >= 0xC2 && c < 0xE0    ? 1
             : c >= 0xE0 && c < 0xF0  ? 2
             : c >= 0xF0 && c <= 0xF4 ? 3
                                      : -1;
  if (more < 0 || *pos + static_cast<size_t>(more) >= s.size()) return -1;
  // The shift leaves the payload bits of the lead byte: 1Fh, 0Fh or 07h for 1, 2 or 3 following
  // bytes.
  long cp = c & (0x3F >> more);
  for (int i = 1; i <= more; ++i) {
    unsigned char d = byte(*pos + i);
    if ((d & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (d & 0x3F);
  }
  static const long kMin[] = {0, 0x80, 0x800, 0x10000};
  // E0 80 80 decodes to 0, below the 800h minimum for three bytes, and ED A0 80 gives the
  // surrogate D800h; both are refused here.
  if (cp < kMin[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return -1;
  *pos += static_cast<size_t>(more) + 1;
  return cp;
}

// Upper-cased alias character for one host byte; 0 to drop it.
char AliasChar(unsigned char c) {
  // Tested before ForbiddenChar, which would turn a blank into '_' instead of dropping it.
  if (c == ' ' || c == '.') return 0;
  if (c >= 0x80 || ForbiddenChar(c) || c == 0x7F) return '_';
  return static_cast<char>(std::toupper(c));
}

// Stem characters of a byte range; one '_' per non-ASCII character.
std::string StemPart(const std::string& s, size_t from, size_t to, size_t limit) {
  // The limit counts characters put out, not bytes read, so dropped dots and blanks take no room
  // in the field.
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
      // i is the number of characters before the dot. An empty extension passes here, so "A." is
      // valid for this function.
      if (dot || i == 0 || i > 8) return false;
      dot = name + i;
    }
  }
  if (dot) return std::strlen(dot + 1) <= 3;
  return len <= 8;
}

bool Dos_IsDeviceName(const char* name) {
  if (!name) return false;
  // Cut at the first dot, so "nul.tar.gz" is a device as much as "NUL".
  std::string base = name;
  size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  base = Dos_UpperName(base);
  if (base == "NUL" || base == "CON" || base == "PRN" || base == "AUX") return true;
  if (base.size() == 4 && base.compare(0, 3, "LPT") == 0 && base[3] >= '1' && base[3] <= '9')
    return true;
  if (base.size() == 4 && base.compare(0, 3, "COM") == 0 && base[3] >= '1' && base[3] <= '4')
    return true;
  return false;
}

std::string Dos_UpperName(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = static_cast<char>(UpperChar(static_cast<unsigned char>(c)));
  return out;
}

std::string Dos_LowerName(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = static_cast<char>(LowerChar(static_cast<unsigned char>(c)));
  return out;
}

std::string Dos_NameToHost(const std::string& dos_name) {
  std::string out;
  for (unsigned char c : dos_name) {
    if (c < 0x80)
      out += static_cast<char>(c);
    else
      out += Cp437_Utf8(c);
  }
  return out;
}

bool Dos_HostToName(const std::string& host_name, std::string* dos_name) {
  std::string out;
  for (size_t pos = 0; pos < host_name.size();) {
    long cp = NextCodePoint(host_name, &pos);
    // This also catches the -1 of a failed decode.
    if (cp < 0x20 || cp == 0x7F) return false;
    int ch = cp < 0x80 ? static_cast<int>(cp) : Cp437_FromCodePoint(static_cast<uint32_t>(cp));
    if (ch < 0) return false;
    out += static_cast<char>(ch);
  }
  if (dos_name) *dos_name = std::move(out);
  return true;
}

bool Dos_NaturalName(const std::string& host_name, std::string* dos_name) {
  // Dos_ValidName accepts "A.", which fills the same pattern fields as "A", so the trailing dot is
  // refused here.
  if (host_name.empty() || host_name.back() == '.') return false;
  std::string name;
  if (!Dos_HostToName(host_name, &name)) return false;
  if (!Dos_ValidName(name.c_str()) || Dos_IsDeviceName(name.c_str())) return false;
  if (dos_name) *dos_name = Dos_UpperName(name);
  return true;
}

bool Dos_NaturalCandidate(const std::string& host_name) {
  return Dos_NaturalName(host_name, nullptr);
}

void Dos_AliasStem(const std::string& host_name, std::string* base, std::string* ext) {
  size_t start = 0;
  while (start < host_name.size() && (host_name[start] == '.' || host_name[start] == ' ')) ++start;
  size_t dot = host_name.rfind('.');
  // A leading dot starts no extension: ".bashrc" gives BASHRC with none. In "archive.tar.gz" the
  // last dot splits, giving ARCHIVET and GZ.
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
  // All names are counted before one is granted: "readme" and "README" both map to README, the
  // count is 2, and both go on to get aliases.
  for (size_t i = 0; i < n; ++i) {
    if (!Dos_NaturalName(host_names[i], &dos[i])) continue;
    candidate[i] = 1;
    ++natural_count[dos[i]];
  }
  std::unordered_set<std::string> taken;
  taken.reserve(n * 2);
  std::vector<size_t> aliased;
  for (size_t i = 0; i < n; ++i) {
    if (candidate[i] && natural_count[dos[i]] == 1) {
      taken.insert(dos[i]);
    } else {
      // An empty entry marks a name still to be found; the search below tests for it.
      dos[i].clear();
      aliased.push_back(i);
    }
  }
  if (aliased.empty()) return dos;
  std::sort(aliased.begin(), aliased.end(),
            [&](size_t a, size_t b) { return host_names[a] < host_names[b]; });
  // Where the search for a free number goes on. An alias of d digits is
  // the first 7 - d characters of its stem, '~', the number and the
  // extension, so every stem sharing those characters competes for the
  // same names of d digits (FILE0000 and FILE0001 both want FILE00~1.TXT).
  // Below the number kept for such a prefix and d every name is taken, and
  // below a stem's last alias every name of that stem is; taken names only
  // grow. So the result is the same as counting from 1 for every name,
  // without counting again over what the others took.
  std::unordered_map<std::string, int> next_of_stem, next_of_prefix;
  for (size_t i : aliased) {
    std::string base, ext;
    Dos_AliasStem(host_names[i], &base, &ext);
    int& next = next_of_stem[base + '.' + ext];
    int k = next + 1;
    // Six digits still leave one stem character. low and high bound the numbers of that length: 1
    // to 9, 10 to 99 and so on.
    for (int digits = 1, low = 1; digits <= 6 && dos[i].empty(); ++digits, low *= 10) {
      const int high = low * 10 - 1;
      if (k > high) continue;
      // Prefix, '~' and digits never exceed 8 characters: FILE0000 gives FILE00~1, then FILE0~10.
      std::string prefix = base.substr(0, static_cast<size_t>(7 - digits));
      int& free_from = next_of_prefix[prefix + '.' + ext + '.' + std::to_string(digits)];
      for (k = std::max({k, low, free_from}); k <= high; ++k) {
        std::string name = prefix + "~" + std::to_string(k);
        if (!ext.empty()) name += "." + ext;
        // The insert both tests and claims the name; it fails for earlier aliases and for natural
        // names that look like one.
        if (taken.insert(name).second) {
          dos[i] = std::move(name);
          next = k;
          break;
        }
      }
      // When this length is used up, high + 1 makes later stems with the same prefix skip its loop
      // at once.
      free_from = std::max(free_from, dos[i].empty() ? high + 1 : k + 1);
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
  // Split at its last dot, ".." would get the same form as a name of one dot, and "." would be all
  // blanks.
  if (std::strcmp(s, ".") == 0 || std::strcmp(s, "..") == 0) dot = nullptr;
  size_t name_len = dot ? static_cast<size_t>(dot - s) : std::strlen(s);
  auto fill = [&](const char* from, size_t len, char* field, size_t width) {
    for (size_t i = 0, o = 0; i < len && o < width; ++i) {
      char c = static_cast<char>(UpperChar(static_cast<unsigned char>(from[i])));
      // What follows '*' in the field is ignored: "A*B.TXT" becomes A, seven '?' and TXT.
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
  // '?' also matches the blank padding, so "A?.TXT" finds A.TXT. A pattern "*" has a blank
  // extension and matches only names without one, while "*.*" matches all.
  for (int i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}
