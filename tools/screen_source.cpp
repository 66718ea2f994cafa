/*
 * Turns the text of one screen source into a Screen_Source, checking it on the way.
 * Parse_Screen_Source reads line by line and moves through fixed stages: header, legend, character
 * grid, attribute grid, `end`. Each grid row passes through GridRow, which strips the bars and
 * converts to CP437; character cells are stored as they are, while attribute cells are looked up
 * in the legend. The size must therefore be known before the first grid and the legend complete
 * before the second.
 */
#include "tools/screen_source.h"

#include <map>
#include <sstream>

#include "tools/cp437_text.h"

namespace {

// Takes exactly two digits in either case, the first being the high half: "3f" gives 3, then 3 *
// 16 + 15 = 63. *v is left alone on failure.
bool ParseHexByte(const std::string& s, uint8_t* v) {
  if (s.size() != 2) return false;
  unsigned value = 0;
  for (char c : s) {
    value <<= 4;
    if (c >= '0' && c <= '9') {
      value |= c - '0';
    } else if (c >= 'A' && c <= 'F') {
      value |= c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      value |= c - 'a' + 10;
    } else {
      return false;
    }
  }
  *v = static_cast<uint8_t>(value);
  return true;
}

bool ParseInts(std::istringstream& in, int* a, int* b, int lo, int hi) {
  std::string rest;
  // A third word makes the line invalid: the last read must fail, so "5 10" passes and "5 10 x"
  // does not.
  if (!(in >> *a >> *b) || (in >> rest)) return false;
  return *a >= lo && *a <= hi && *b >= lo && *b <= hi;
}

// The glyphs between the two bars of a grid row.
bool GridRow(const std::string& line, int width, std::string* cells, std::string* why) {
  if (line.size() < 2 || line.front() != '|' || line.back() != '|') {
    *why = "a grid row starts and ends with |";
    return false;
  }
  if (!Utf8_To_Cp437(line.substr(1, line.size() - 2), cells, why)) return false;
  // Measured after conversion, when one glyph is one byte; the UTF-8 line may well be longer than
  // the width.
  if (static_cast<int>(cells->size()) != width) {
    *why = "row has " + std::to_string(cells->size()) + " cells, the screen is " +
           std::to_string(width) + " wide";
    return false;
  }
  return true;
}

}  // namespace

// Works on a local Screen_Source that is moved to *out only at `end`, so a failed parse leaves
// *out untouched. Lines after `end` are not read.
bool Parse_Screen_Source(const std::string& text, Screen_Source* out, std::string* error) {
  enum { kHeader, kLegend, kChars, kAttrs, kDone } part = kHeader;
  Screen_Source s;
  std::map<char, uint8_t> legend;
  bool have_pos = false, have_size = false, have_attr = false;
  std::istringstream lines(text);
  std::string line, why;
  int number = 0, grid_row = 0;
  auto fail = [&](const std::string& what) {
    if (error) *error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Comes before the blank and comment test below: inside a grid every line is a row, so a line
    // starting with # is refused for lacking its bars.
    if (part == kChars || part == kAttrs) {
      std::string cells;
      if (!GridRow(line, s.width, &cells, &why)) return fail(why);
      for (char c : cells) {
        if (part == kChars) {
          s.chars.push_back(static_cast<uint8_t>(c));
        } else {
          auto it = legend.find(c);
          if (it == legend.end())
            return fail(std::string("letter '") + c + "' is not in the legend");
          s.attrs.push_back(it->second);
        }
      }
      // The height alone ends a grid. With height 2, the second row resets the counter and moves
      // on to the next stage.
      if (++grid_row == s.height) {
        grid_row = 0;
        part = part == kChars ? kAttrs : kDone;
        if (part == kAttrs) {
          // The attribute grid follows its own keyword.
          if (!std::getline(lines, line)) break;
          ++number;
          if (!line.empty() && line.back() == '\r') line.pop_back();
          if (line != "attributes") return fail("expected 'attributes' after the character rows");
        }
      }
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (part == kDone) {
      if (word != "end") return fail("expected 'end'");
      if (out) *out = std::move(s);
      return true;
    }
    // Until `chars`, each line here is a legend entry, so header keywords cannot follow `legend`.
    // The letter must be a single byte, which rules out non-ASCII characters, and the bar is
    // refused too.
    if (part == kLegend && word != "chars") {
      std::string hex;
      uint8_t attr;
      if (word.size() != 1 || word[0] == '|' || !(in >> hex) || !ParseHexByte(hex, &attr)) {
        return fail("a legend line is a letter and two hex digits");
      }
      if (!legend.emplace(word[0], attr).second) return fail("letter given twice");
      continue;
    }
    if (word == "screen") {
      std::string rest;
      if (!(in >> s.number) || (in >> rest) || s.number < 0 || s.number > 0xFFFF) {
        return fail("bad screen number");
      }
    } else if (word == "position") {
      if (!ParseInts(in, &s.row, &s.col, 0, 255)) return fail("position is row and column, 0-255");
      have_pos = true;
    } else if (word == "size") {
      // Height comes first: "size 25 80" is 25 rows of 80 cells. The minimum of 1 matters, since
      // the row counter is compared with the height only after a row has been read.
      if (!ParseInts(in, &s.height, &s.width, 1, 255))
        return fail("size is height and width, 1-255");
      have_size = true;
    } else if (word == "attribute") {
      std::string hex;
      if (!(in >> hex) || !ParseHexByte(hex, &s.attr)) return fail("attribute is two hex digits");
      have_attr = true;
    } else if (word == "legend") {
      part = kLegend;
    } else if (word == "chars") {
      // The number starts at -1, so a negative value means that no `screen` line was seen.
      if (s.number < 0 || !have_pos || !have_size || !have_attr) {
        return fail("screen, position, size and attribute come before the rows");
      }
      if (legend.empty()) return fail("no legend");
      part = kChars;
    } else {
      return fail("unknown keyword '" + word + "'");
    }
  }
  return fail(part == kDone ? "missing 'end'" : "the source ends early");
}
