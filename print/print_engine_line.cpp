/*
 * Lays out single lines of text between a left and a right limit. PRN_Line turns limits in inches
 * into hics, cuts off as much text as fits and hands that piece to the routine for its alignment,
 * returning the rest for the caller to pass in again. The alignment routines work from Position:
 * they move the head forward to a computed start and print through PRN_Puts or PRN_Putc, and they
 * cannot go back over what the line already holds.
 */
#include <cstring>

#include "print/print_engine_parts.h"

namespace {

constexpr int kBold = 2;
constexpr int kUnderline = 21;

bool Attr_Code(const PRN_Ctx* ctx, unsigned char c) {
  return ctx->Attr_Codes && (c == kBold || c == kUnderline);
}

// Limits in inches, -1.0 for the margin on that side, into hics.
double Limit(double inches, double margin, double hics) {
  return inches == -1.0 ? margin : inches * hics;
}

}  // namespace

// Toggle codes take no column and are left out of the count. Ten characters 12 hics wide at 120
// hics per inch give 1.0.
double PRN_Text_Width(const char* text) {
  PRN_Ctx* ctx = PRN_Current();
  int count = 0;
  for (const char* p = text; *p; ++p)
    if (!Attr_Code(ctx, static_cast<unsigned char>(*p))) ++count;
  return count * ctx->Char_Width / ctx->Def->Hics_Per_Inch;
}

void PRN_Left(double left, double right, const char* text) {
  PRN_Ctx* ctx = PRN_Current();
  double left_margin = ctx->Left_Margin;
  double right_margin = ctx->Right_Margin;
  // PRN_Putc wraps by the context's margins, so these take on the limits while the text prints and
  // are put back afterwards.
  ctx->Left_Margin = left;
  ctx->Right_Margin = right;
  // At a line start the first character moves the head itself.
  if (!ctx->Line_Start) PRN_Move(left - ctx->Position);
  PRN_Puts(text);
  ctx->Left_Margin = left_margin;
  ctx->Right_Margin = right_margin;
}

void PRN_Right(double right, const char* text) {
  PRN_Ctx* ctx = PRN_Current();
  double start = right - (PRN_Text_Width(text) * ctx->Def->Hics_Per_Inch + 0.5);
  // Nothing is printed when the head is already past the start or the start lies beyond the right
  // margin.
  if (ctx->Position <= start && start <= ctx->Right_Margin) {
    PRN_Move(start - ctx->Position);
    PRN_Puts(text);
  }
}

void PRN_Center_Hics(double left, double right, const char* text) {
  PRN_Ctx* ctx = PRN_Current();
  // Half the free width goes in front: 240 hics of text between 0 and 960 start at 360.
  double start = left + (right - left - PRN_Text_Width(text) * ctx->Def->Hics_Per_Inch) * 0.5;
  if (ctx->Position <= start) {
    PRN_Move(start - ctx->Position);
    PRN_Puts(text);
  }
}

void PRN_Justify(double left, double right, char* text) {
  PRN_Ctx* ctx = PRN_Current();
  const PRN_Def& def = *ctx->Def;
  bool spaces = def.Hics_Per_Inch < PRN_FINE_MOVE_HICS || def.Space_Justify;
  int chars = 0;
  int gaps = 0;
  for (char* p = text; *p && static_cast<unsigned char>(*p) < 128; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c == kBold || c == kUnderline) {
      // With attribute codes switched off the two bytes become blanks, in the caller's buffer, and
      // count as gaps.
      if (ctx->Attr_Codes) continue;
      *p = ' ';
      c = ' ';
    }
    ++chars;
    if (c == ' ') ++gaps;
  }
  double width = right - left;
  if (ctx->Position > left || !(width > 0)) return;
  PRN_Move(left - ctx->Position);
  int per = 0;
  int remainder = 0;
  if (gaps > 0) {
    int extra = spaces ? PRN_Whole(width / ctx->Char_Width + 0.5) - chars
                       : PRN_Whole(width - PRN_Text_Width(text) * def.Hics_Per_Inch + 0.5);
    // With 7 extra units over 4 gaps, per is 1 and remainder 3: the first three gaps grow by 2,
    // the last by 1.
    per = extra / gaps;
    remainder = extra % gaps;
  }
  // The leftmost gaps take the units that do not share out evenly.
  for (const char* p = text; *p; ++p) {
    PRN_Putc(static_cast<unsigned char>(*p));
    if (*p != ' ') continue;
    if (spaces) {
      for (int i = 0; i < per; ++i) PRN_Putc(' ');
      if (remainder > 0) {
        PRN_Putc(' ');
        --remainder;
      }
    } else if (remainder > 0) {
      PRN_Move(per + 1);
      --remainder;
    } else {
      PRN_Move(per);
    }
  }
}

const char* PRN_Line(double left, double right, int align, const char* text) {
  PRN_Ctx* ctx = PRN_Current();
  if (!ctx || !text) return nullptr;
  double hics = ctx->Def->Hics_Per_Inch;
  double from = Limit(left, ctx->Left_Margin, hics);
  double to = Limit(right, ctx->Right_Margin, hics);
  double width = to - from;
  if (!(width > 0)) return nullptr;
  double room = width / ctx->Char_Width;
  int n = room < PRN_FIT_MAX ? PRN_Whole(room) : PRN_FIT_MAX;
  size_t length = std::strlen(text);
  size_t cut = length;
  const char* rest = nullptr;
  // A text of exactly n characters counts as not fitting.
  if (length >= static_cast<size_t>(n)) {
    cut = static_cast<size_t>(n);
    // Back to the last blank within the first n characters: with n at 10, "hello world" prints
    // hello and leaves world. Without a blank the text is cut at n.
    for (size_t i = n; i-- > 0;)
      if (text[i] == ' ') {
        cut = i;
        break;
      }
    rest = text + cut;
    if (*rest == ' ') ++rest;
    while (*rest &&
           (static_cast<unsigned char>(*rest) < 32 || static_cast<unsigned char>(*rest) >= 128))
      ++rest;
  }
  // cut never exceeds n, and n is held to PRN_FIT_MAX, which leaves room for the end mark.
  char fitted[PRN_FIT_MAX + 1];
  std::memcpy(fitted, text, cut);
  fitted[cut] = '\0';
  switch (align) {
    case PRN_ALIGN_RIGHT:
      PRN_Right(to, fitted);
      break;
    case PRN_ALIGN_JUSTIFY:
      // Only a text that had to be cut is stretched; one that fits stays left-aligned.
      if (rest)
        PRN_Justify(from, to, fitted);
      else
        PRN_Left(from, to, fitted);
      break;
    case PRN_ALIGN_CENTER:
      PRN_Center_Hics(from, to, fitted);
      break;
    default:
      PRN_Left(from, to, fitted);
      break;
  }
  return rest;
}

void PRN_Center(double left, double right, const char* text) {
  PRN_Ctx* ctx = PRN_Current();
  if (!ctx || !text) return;
  double hics = ctx->Def->Hics_Per_Inch;
  PRN_Center_Hics(Limit(left, ctx->Left_Margin, hics), Limit(right, ctx->Right_Margin, hics), text);
}
