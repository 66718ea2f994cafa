/*
 * Turns characters and movements into device bytes while keeping track of the head on the page.
 * Text goes through PRN_Putc, which acts on control characters, wraps at the right margin and
 * makes the pending line-start move. Blank distance goes through PRN_Move, and what is smaller
 * than a character through Fine_Move. Position is in hics and leaves out the page offset.
 * PRN_New_Line does not travel to the margin itself: it sets Line_Start, and the next character or
 * movement goes there.
 */
#include <cmath>

#include "print/print_engine_parts.h"

namespace {

constexpr int kBold = 2;
constexpr int kUnderline = 21;

bool Empty(const PRN_Ctl_Str& codes) {
  return codes.Count == 0;
}

void Fine_Move(PRN_Ctx* ctx, int n) {
  const PRN_Def& def = *ctx->Def;
  if (def.Hics_Per_Inch < PRN_FINE_MOVE_HICS) {
    // No fine steps: spaces of font 0, then back to the font in use.
    int16_t font = ctx->Font;
    if (font != 0) PRN_Font_Select(0);
    for (int i = 0; i < n; ++i) PRN_Emit_Byte(ctx, ' ');
    if (ctx->Font != font) PRN_Font_Select(font);
    return;
  }
  n += def.Offset;
  if (def.Strategy == 0) {
    for (int i = 0; i < n; ++i) PRN_Emit_Ctl(ctx, def.Lead_In);
  } else {
    PRN_Emit_Ctl(ctx, def.Lead_In);
    if (def.Strategy == 1) {
      PRN_Emit_Byte(ctx, n);
    } else if (def.Strategy == 2) {
      // Decimal digits, the tens only when there are any: 12 goes out as '1' '2', 7 as '7' alone.
      if (n > 9) {
        PRN_Emit_Byte(ctx, '0' + n / 10);
        n %= 10;
      }
      PRN_Emit_Byte(ctx, '0' + n);
    } else if (def.Strategy == 3) {
      // Low byte first, then high: 300 goes out as 44 and 1, followed by 300 zero bytes.
      PRN_Emit_Byte(ctx, n % 256);
      PRN_Emit_Byte(ctx, n / 256);
      for (int i = 0; i < n; ++i) PRN_Emit_Byte(ctx, 0);
    }
  }
  PRN_Emit_Ctl(ctx, def.Lead_Out);
  if (def.Font_Reset) PRN_Font_Select(ctx->Font);
}

}  // namespace

int PRN_Map_Graphics(int ch) {
  int c = ch & 0xFF;
  if (c == 179 || c == 186) return '|';
  if (c == 196 || c == 205) return '-';
  // The range also holds 186, 196 and 205, so their tests have to come first.
  if (c >= 180 && c <= 218) return '+';
  return c;
}

void PRN_Putc(int ch) {
  PRN_Ctx* ctx = PRN_Current();
  if (!ctx) return;
  const PRN_Def& def = *ctx->Def;
  int c = ch & 0xFF;
  if (c == '\n' || c == '\f' || c == '\t') {
    if (c == '\n') PRN_New_Line();
    if (c == '\f') PRN_Form_Feed();
    if (c == '\t') PRN_Tab();
    return;
  }
  if (ctx->Attr_Codes && (c == kUnderline || c == kBold)) {
    // The complement turns off (0) into on (-1) and -1 back into 0.
    if (c == kUnderline) PRN_Set(9, static_cast<int16_t>(~ctx->Underline));
    if (c == kBold) PRN_Set(8, static_cast<int16_t>(~ctx->Bold));
    return;
  }
  if (!def.Graphics) c = PRN_Map_Graphics(c);
  if (ctx->Char_Width + ctx->Position > ctx->Right_Margin) PRN_New_Line();
  if (ctx->Line_Start) {
    // Cleared before the moves, or PRN_Move would see it and travel offset and margin a second
    // time.
    ctx->Line_Start = 0;
    PRN_Move(ctx->Page_Offset);
    ctx->Position = 0;
    PRN_Move(ctx->Left_Margin);
  }
  PRN_Emit_Byte(ctx, c);
  if (c >= 32 && c <= 127) {
    // Without a device code the effect is overstruck: a bold A becomes A, backspace, A. Position
    // still advances by one character.
    if (ctx->Underline && Empty(def.Under_On)) {
      PRN_Emit_Byte(ctx, def.Backspace);
      PRN_Emit_Byte(ctx, '_');
    }
    if (ctx->Bold && Empty(def.Bold_On)) {
      PRN_Emit_Byte(ctx, def.Backspace);
      PRN_Emit_Byte(ctx, c);
    }
  }
  ctx->Position += ctx->Char_Width;
}

void PRN_Puts(const char* text) {
  if (!PRN_Current() || !text) return;
  for (const char* p = text; *p; ++p) PRN_Putc(static_cast<unsigned char>(*p));
}

void PRN_New_Line() {
  PRN_Ctx* ctx = PRN_Current();
  if (!ctx) return;
  PRN_Emit_Byte(ctx, '\n');
  PRN_Emit_Byte(ctx, '\r');
  // Set ahead of the actual travel, so a caller's target minus Position is the distance from the
  // left margin, where PRN_Move goes first.
  ctx->Position = ctx->Left_Margin;
  ctx->Line_Start = 1;
  // Printers that drop attributes at the end of a line get them back.
  if (ctx->Underline) PRN_Emit_Ctl(ctx, ctx->Def->Under_On);
  if (ctx->Bold) PRN_Emit_Ctl(ctx, ctx->Def->Bold_On);
  ctx->Line = static_cast<int16_t>(ctx->Line + 1);
  if (ctx->Line > ctx->Lines_Per_Page) {
    ctx->Line = 1;
    ctx->Page = static_cast<int16_t>(ctx->Page + 1);
  }
}

void PRN_Form_Feed() {
  PRN_Ctx* ctx = PRN_Current();
  if (!ctx) return;
  // No form-feed code: the page is filled with new lines.
  int16_t page = ctx->Page;
  while (ctx->Page == page) PRN_New_Line();
}

void PRN_Tab() {
  PRN_Ctx* ctx = PRN_Current();
  if (!ctx) return;
  // Counted in reals: a tab width set very small gives stops beyond int.
  double k = ctx->Line_Start ? 1 : 1 + std::trunc(ctx->Position / ctx->Tab_Width + 0.5);
  // Position 20 with stops every 60 gives 60, but 50 gives 120: from half way on, the nearest stop
  // is skipped. A stop at or beyond the right margin is ignored.
  double target = k * ctx->Tab_Width;
  if (ctx->Right_Margin > target) PRN_Move(target - ctx->Position);
}

void PRN_Move(double hics) {
  PRN_Ctx* ctx = PRN_Current();
  if (!ctx || !(hics > 0)) return;
  double x = hics;
  if (ctx->Line_Start) {
    ctx->Line_Start = 0;
    PRN_Move(ctx->Left_Margin + ctx->Page_Offset);
    ctx->Position = ctx->Left_Margin;
  }
  // Movements are never underlined.
  if (ctx->Underline) PRN_Emit_Ctl(ctx, ctx->Def->Under_Off);
  // With a width of 12, a move of 30 prints two blanks and leaves 6 for Fine_Move.
  while (ctx->Char_Width <= x) {
    PRN_Emit_Byte(ctx, ' ');
    x -= ctx->Char_Width;
    ctx->Position += ctx->Char_Width;
  }
  int n = PRN_Whole(x);
  ctx->Position += 0.5;
  if (n != 0) {
    ctx->Position += n + 0.5;
    Fine_Move(ctx, n);
  }
  if (ctx->Underline) PRN_Emit_Ctl(ctx, ctx->Def->Under_On);
}
