/*
 * Maps CP437 bytes to UTF-8 text and Unicode code points back to bytes. Both directions rest on
 * the one glyph table: output indexes it directly, while the way back searches code points decoded
 * from its upper half.
 */
#include "platform/term/cp437.h"

#include <array>
#include <cstdint>

#include "platform/term/screen_writer.h"

namespace {

// Glyphs of the PC character ROM; 00h shows as a blank, as on the screen.
const char* const kGlyphs[256] = {
    " ", "☺", "☻",  "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀",  "♪", "♫", "☼",
    "►", "◄", "↕",  "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟",  "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",",  "-", ".", "/",
    "0", "1", "2",  "3", "4", "5", "6", "7", "8", "9", ":", ";", "<",  "=", ">", "?",
    "@", "A", "B",  "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",  "M", "N", "O",
    "P", "Q", "R",  "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b",  "c", "d", "e", "f", "g", "h", "i", "j", "k", "l",  "m", "n", "o",
    "p", "q", "r",  "s", "t", "u", "v", "w", "x", "y", "z", "{", "|",  "}", "~", "⌂",
    "Ç", "ü", "é",  "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î",  "ì", "Ä", "Å",
    "É", "æ", "Æ",  "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£",  "¥", "₧", "ƒ",
    "á", "í", "ó",  "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼",  "¡", "«", "»",
    "░", "▒", "▓",  "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝",  "╜", "╛", "┐",
    "└", "┴", "┬",  "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠",  "═", "╬", "╧",
    "╨", "╤", "╥",  "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄",  "▌", "▐", "▀",
    "α", "ß", "Γ",  "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞",  "φ", "ε", "∩",
    "≡", "±", "≥",  "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ",  "²", "■", "\xC2\xA0",
};

// Decodes the first character only and checks nothing, so it needs well-formed UTF-8, as the table
// holds. The lead byte tells the length: "é" is C3 A9, giving 3 << 6 | 0x29 = 0xE9.
uint32_t DecodeUtf8(const char* s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  if (p[0] < 0x80) return p[0];
  if ((p[0] & 0xE0) == 0xC0) return ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
  if ((p[0] & 0xF0) == 0xE0) return ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
  return ((p[0] & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
}

}  // namespace

const char* Cp437_Utf8(uint8_t ch) {
  // The index is a byte, so it stays within the 256 entries; the string is static and must not be
  // freed.
  return kGlyphs[ch];
}

int Cp437_FromCodePoint(uint32_t cp) {
  // ASCII maps to itself, control codes included: a pasted newline stays 10.
  if (cp < 0x80) return static_cast<int>(cp);
  // Only the upper half is looked up: the control-code glyphs must not turn
  // into control keys when pasted.
  static const std::array<uint32_t, 128> upper = [] {
    std::array<uint32_t, 128> t{};
    // Filled once, on the first call that gets past ASCII.
    for (int i = 0; i < 128; ++i) t[i] = DecodeUtf8(kGlyphs[0x80 + i]);
    return t;
  }();
  for (int i = 0; i < 128; ++i)
    if (upper[i] == cp) return 0x80 + i;
  // Also the answer for glyphs found only in the lower half: "⌂" is shown for 7Fh but does not map
  // back to it, whereas "é" matches at i = 2 and gives 0x82.
  return -1;
}
