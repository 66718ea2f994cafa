#pragma once
#include <string>
#include <string_view>

// The leading decimal number of an answer, after blanks, with an optional
// sign; 0 when there is none. Clamped to [lo, hi].
long Pd_LeadingInt(std::string_view text, long lo, long hi);
// The leading decimal real of an answer (digits, point, exponent); 0 when
// there is none. Only decimal notation: no hex, nan or inf spellings.
double Pd_LeadingReal(std::string_view text);
// A real shown as a whole number ("%d"), or "" when that number is 0.
std::string Pd_WholeText(double value);
