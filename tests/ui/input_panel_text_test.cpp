// Clean-up and justification of accepted field texts.
#include <gtest/gtest.h>

#include <string>

#include "ui/input_panel.h"

namespace {

// Runs two table-driven suites over the text routines of the input panel, one test per table row.
// The clean-up suite edits a copy of the text in place, while the justification suite has the text
// padded or cut into a separate buffer. Both compare the result as a C string. Options are bit
// flags, so rows that combine several also pin down how they act together and which one wins.
struct CleanCase {
  uint8_t options;
  const char* text;
  const char* cleaned;
};

class InputPanelClean : public ::testing::TestWithParam<CleanCase> {};

TEST_P(InputPanelClean, TextAfterCleanUp) {
  const CleanCase& c = GetParam();
  // The routine edits through data(), so it needs a writable copy of the literal. The string's own
  // size is not updated, which is why the comparison goes through c_str() and ends at the first
  // zero byte.
  std::string text = c.text;
  IP_CleanText(text.data(), c.options);
  EXPECT_STREQ(text.c_str(), c.cleaned);
}

const CleanCase kCleanCases[] = {
    {0, "  a \t b  ", "  a \t b  "},
    {kIpNoBlanks, " a b\tc\r\n ", "abc"},
    {kIpNoLeading, " \t ab ", "ab "},
    {kIpNoTrailing, " ab \f\v", " ab"},
    {kIpOneBlank, "a   b\t\tc", "a b c"},
    {kIpNoLeading | kIpNoTrailing | kIpOneBlank, "  a   b  ", "a b"},
    {kIpUpper, "aBc1", "ABC1"},
    {kIpLower, "AbC1", "abc1"},
    {kIpUpper | kIpLower, "aB", "AB"},
    {kIpNoControls,
     "a\x01"
     "b\x7f"
     "c\x1b",
     "abc"},
    {kIpNoBlanks | kIpKeepQuoted, "a 'b c' d \"e f\"", "a'b c'd\"e f\""},
    {kIpUpper | kIpKeepQuoted, "ab 'cd' \"ef\" gh", "AB 'cd' \"ef\" GH"},
    {kIpOneBlank | kIpKeepQuoted, "a  'b  c'  d", "a 'b  c' d"},
    // A quote left open runs to the end, its trailing blanks included.
    {kIpNoTrailing | kIpKeepQuoted, "a 'b  ", "a 'b  "},
    {kIpNoTrailing | kIpKeepQuoted, "a 'b'  ", "a 'b'"},
    // Without the quote option quotes are ordinary characters.
    {kIpNoBlanks | kIpUpper, "a 'b c'", "A'BC'"},
};

INSTANTIATE_TEST_SUITE_P(Table, InputPanelClean, ::testing::ValuesIn(kCleanCases));

struct JustifyCase {
  uint8_t options;
  const char* text;
  int width;
  const char* placed;
};

class InputPanelJustifyText : public ::testing::TestWithParam<JustifyCase> {};

TEST_P(InputPanelJustifyText, TextPlacedInTheWidth) {
  const JustifyCase& c = GetParam();
  // The width and the ending zero must fit here. The widest row asks for 5, so a new row may go up
  // to 15.
  char dest[16];
  IP_JustifyText(dest, c.text, c.width, c.options);
  EXPECT_STREQ(dest, c.placed);
}

// In centring, the odd blank goes to the right: "ab" in 5 leaves three, one before and two after.
// With all three justify flags set, left wins.
const JustifyCase kJustifyCases[] = {
    {kIpLeftJustify, "ab", 5, "ab   "},
    {kIpRightJustify, "ab", 5, "   ab"},
    {kIpCentre, "ab", 5, " ab  "},
    {kIpCentre | kIpPadZeros, "7", 4, "0700"},
    {kIpLeftJustify | kIpPadZeros, "42", 5, "42000"},
    {kIpRightJustify | kIpPadZeros, "", 3, "000"},
    // Longer than the width: the part on the justified side stays.
    {kIpLeftJustify, "abcdef", 4, "abcd"},
    {kIpRightJustify, "abcdef", 4, "cdef"},
    {kIpCentre, "abcdef", 4, "bcde"},
    {kIpLeftJustify | kIpRightJustify | kIpCentre, "ab", 4, "ab  "},
};

INSTANTIATE_TEST_SUITE_P(Table, InputPanelJustifyText, ::testing::ValuesIn(kJustifyCases));

}  // namespace
