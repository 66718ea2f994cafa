/*
 * Tidies the text of an accepted field and aligns it within a width. IP_CleanText shortens the
 * text in place according to its option bits, and IP_JustifyText lays the result into a second
 * buffer of width + 1 bytes. The field editor calls them in that order, so alignment works on text
 * that has already been trimmed.
 */
#include <cstring>

#include "ui/input_panel.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsControl(char c) {
  auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

// Upper case wins when both options are set. Only ASCII letters change.
char ChangeCase(char c, uint8_t options) {
  if ((options & kIpUpper) && c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (!(options & kIpUpper) && (options & kIpLower) && c >= 'A' && c <= 'Z')
    return static_cast<char>(c + 32);
  return c;
}

}  // namespace

void IP_CleanText(char* text, uint8_t options) {
  if (!text || options == 0) return;
  bool keep_quoted = options & kIpKeepQuoted;
  char quote = 0;  // the quote character of an open quoted part
  bool in_run = false;
  // out never overtakes i, so writing in place cannot destroy a character not yet read.
  size_t out = 0;
  for (size_t i = 0; text[i]; ++i) {
    char c = text[i];
    if (quote) {
      // Quoted characters skip every rule below, and only the same quote character closes the
      // part.
      text[out++] = c;
      if (c == quote) quote = 0;
      continue;
    }
    if (keep_quoted && (c == '\'' || c == '"')) {
      quote = c;
      in_run = false;
      text[out++] = c;
      continue;
    }
    // Tabs and line ends are controls as well as blanks, so with this option they vanish before
    // the blank rules see them: "a<tab>b" becomes "ab".
    if ((options & kIpNoControls) && IsControl(c)) continue;
    if (IsBlank(c)) {
      if (options & kIpNoBlanks) continue;
      if (options & kIpOneBlank) {
        if (in_run) continue;
        in_run = true;
        text[out++] = ' ';
        continue;
      }
      text[out++] = c;
      continue;
    }
    in_run = false;
    text[out++] = ChangeCase(c, options);
  }
  text[out] = '\0';
  // Trailing blanks inside a quote that is still open belong to the quote.
  if ((options & kIpNoTrailing) && !quote)
    while (out > 0 && IsBlank(text[out - 1])) text[--out] = '\0';
  if (options & kIpNoLeading) {
    size_t lead = 0;
    while (lead < out && IsBlank(text[lead])) ++lead;
    // The + 1 moves the terminator along.
    std::memmove(text, text + lead, out - lead + 1);
  }
}

void IP_JustifyText(char* dest, const char* text, int width, uint8_t edit_options) {
  if (width < 0) width = 0;
  int len = static_cast<int>(std::strlen(text));
  char fill = (edit_options & kIpPadZeros) ? '0' : ' ';
  std::memset(dest, fill, static_cast<size_t>(width));
  dest[width] = '\0';
  if (edit_options & kIpLeftJustify) {
    std::memcpy(dest, text, static_cast<size_t>(len < width ? len : width));
  } else if (edit_options & kIpRightJustify) {
    // Too long a text keeps its tail here and its middle when centred: "123456" in width 4 gives
    // "3456" or "2345".
    if (len >= width)
      std::memcpy(dest, text + (len - width), static_cast<size_t>(width));
    else
      std::memcpy(dest + (width - len), text, static_cast<size_t>(len));
  } else if (edit_options & kIpCentre) {
    if (len >= width)
      std::memcpy(dest, text + (len - width) / 2, static_cast<size_t>(width));
    else
      std::memcpy(dest + (width - len) / 2, text, static_cast<size_t>(len));
  } else {
    // Without an alignment option the text ends where it ends, with no fill behind it.
    std::memcpy(dest, text, static_cast<size_t>(len < width ? len : width));
    dest[len < width ? len : width] = '\0';
  }
}
