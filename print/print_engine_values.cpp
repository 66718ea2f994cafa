/*
 * Reads and changes the current printer's settings by numeric code. Lengths cross this interface
 * in inches and are held in hics, so PRN_Get divides by Hics_Per_Inch and PRN_Set multiplies. Some
 * codes can only be read, and PRN_Set ignores them without notice.
 */
#include <cmath>

#include "print/print_engine_parts.h"

namespace {

constexpr double kWidestCpi = 100.0;  // code 17 looks only below it

// The first font of the smallest CPI below 100, or of the largest above 0.
int Font_By_Cpi(const PRN_Def& def, bool smallest) {
  int found = -1;
  for (int i = 0; i < def.Font_Count; ++i) {
    double cpi = def.Fonts[i].CPI;
    if (smallest ? !(cpi < kWidestCpi) : !(cpi > 0)) continue;
    // Strict comparisons keep the first of equal fonts: CPIs 10, 17, 10 give index 0 for smallest
    // and 1 for largest.
    if (found < 0 || (smallest ? cpi < def.Fonts[found].CPI : cpi > def.Fonts[found].CPI))
      found = i;
  }
  return found < 0 ? 0 : found;
}

}  // namespace

double PRN_Get(int code) {
  PRN_Ctx* ctx = PRN_Current();
  // Callers test PRN_Get(12) below zero to learn that no printer is open. Bold and underline can
  // read -1 as well, the on value that PRN_Putc's toggle stores.
  if (!ctx) return -1.0;
  const PRN_Def& def = *ctx->Def;
  double hics = def.Hics_Per_Inch;
  switch (code) {
    case 1:
      return ctx->Line;
    case 2:
      return ctx->Position / hics;
    case 3:
      return ctx->Page;
    case 4:
      return ctx->Right_Margin / hics;
    case 5:
      return ctx->Left_Margin / hics;
    case 6:
      return ctx->Page_Offset / hics;
    case 7:
      return def.Fonts[ctx->Font].CPI;
    case 8:
      return ctx->Bold;
    case 9:
      return ctx->Underline;
    case 10:
      return hics;
    case 11:
      return ctx->Attr_Codes;
    case 12:
      return def.Font_Count;
    case 13:
      return ctx->Font;
    case 16:
      return ctx->Tab_Width / hics;
    case 17:
      return Font_By_Cpi(def, true);
    case 18:
      return Font_By_Cpi(def, false);
    case 19:
      return ctx->Lines_Per_Page;
    default:
      return -1.0;
  }
}

void PRN_Set(int code, double value) {
  PRN_Ctx* ctx = PRN_Current();
  // A value that is no finite number could never be laid out.
  if (!ctx || !std::isfinite(value)) return;
  const PRN_Def& def = *ctx->Def;
  double hics = value * def.Hics_Per_Inch;
  switch (code) {
    case 3:
      if (value >= 1) ctx->Page = PRN_Whole16(value);
      break;
    case 4:
      // Checked against the present left margin, so order counts: going from 0 and 8 inches to 9
      // and 12, the right margin must be set first.
      if (hics > ctx->Left_Margin) ctx->Right_Margin = hics;
      break;
    case 5:
      if (hics < ctx->Right_Margin) ctx->Left_Margin = hics;
      if (ctx->Line_Start) ctx->Position = hics;
      break;
    case 6:
      if (hics >= 0) ctx->Page_Offset = hics;
      break;
    case 8:
      // Cut to a whole number: -1 and 1 are on, 0.5 is off. With an empty Bold_On nothing is sent
      // and PRN_Putc overstrikes.
      ctx->Bold = PRN_Whole16(value);
      PRN_Emit_Ctl(ctx, ctx->Bold ? def.Bold_On : def.Bold_Off);
      break;
    case 9:
      ctx->Underline = PRN_Whole16(value);
      PRN_Emit_Ctl(ctx, ctx->Underline ? def.Under_On : def.Under_Off);
      break;
    case 11:
      ctx->Attr_Codes = PRN_Whole16(value);
      break;
    case 16:
      if (hics > 0 && hics < ctx->Right_Margin) ctx->Tab_Width = hics;
      break;
    case 19:
      if (value >= 1) ctx->Lines_Per_Page = PRN_Whole16(value);
      break;
    default:
      break;
  }
}
