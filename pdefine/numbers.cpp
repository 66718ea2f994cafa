/*
 * Reads numbers from the start of typed text, ignoring what follows them, and formats whole values
 * for display.
 */
#include "pdefine/numbers.h"

#include <cmath>
#include <cstdlib>

namespace {

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

size_t SkipBlanks(std::string_view t, size_t i) {
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  return i;
}

size_t SkipDigits(std::string_view t, size_t i) {
  while (i < t.size() && IsDigit(t[i])) ++i;
  return i;
}

}  // namespace

// Text without digits counts as 0 before the limits apply. With limits 0 and 255, "12x" gives 12,
// "300" gives 255 and "-5" gives 0.
long Pd_LeadingInt(std::string_view text, long lo, long hi) {
  size_t i = SkipBlanks(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > hi - lo) break;  // already out of range either way
  }
  if (negative) value = -value;
  return value < lo ? lo : value > hi ? hi : value;
}

// Finds the extent of the number by hand, so strtod never sees hex, inf or nan forms: "0x10" gives
// 0.
double Pd_LeadingReal(std::string_view text) {
  size_t begin = SkipBlanks(text, 0);
  size_t i = begin;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t int_end = SkipDigits(text, i);
  size_t end = int_end;
  bool digits = int_end > i;
  if (end < text.size() && text[end] == '.') {
    size_t frac_end = SkipDigits(text, end + 1);
    digits = digits || frac_end > end + 1;
    end = frac_end;
  }
  if (!digits) return 0.0;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t j = end + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t exp_end = SkipDigits(text, j);
    // An exponent counts only if it has digits; "1.5e+" is read as 1.5.
    if (exp_end > j) end = exp_end;
  }
  std::string number(text.substr(begin, end - begin));
  return std::strtod(number.c_str(), nullptr);
}

std::string Pd_WholeText(double value) {
  // Only values an int can hold; anything else in a file shows as 0.
  if (!std::isfinite(value) || std::fabs(value) >= 2147483647.0) return "";
  // The cast drops the fraction: 12.7 gives "12", and 0.9 gives an empty text, as zero does.
  int whole = static_cast<int>(value);
  return whole == 0 ? "" : std::to_string(whole);
}
