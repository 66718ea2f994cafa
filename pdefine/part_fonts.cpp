/*
 * Walks the font table from entry 0, one entry per pass, with the index p carried between passes
 * by the loop. A named font is filled in and moves p on; an empty name takes the entry out and
 * moves p back unless it is 0. Font_Count is raised to p only after the loop has ended.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "pdefine/ctl_editor.h"
#include "pdefine/line_input.h"
#include "pdefine/numbers.h"
#include "pdefine/parts.h"
#include "pdefine/yes_no.h"

namespace {

// Font p leaves the table; the fonts behind it close the gap.
void RemoveFont(PRN_Def* def, int p) {
  // Needs p below Font_Count. With 3 fonts and p 1, font 2 moves to slot 1, slot 2 is zeroed and
  // the count becomes 2; for the last font nothing moves.
  int last = def->Font_Count - 1;
  for (int i = p; i < last; ++i) def->Fonts[i] = def->Fonts[i + 1];
  std::memset(&def->Fonts[last], 0, sizeof def->Fonts[last]);
  --def->Font_Count;
}

// One pass of the font loop; false when the user is done with fonts.
bool AskFont(Pd_Console& c, PRN_Def* def, int* p) {
  for (int row = 4; row <= 23; ++row) Pd_ClearRow(c, row);
  Pd_ClearRow(c, 3);

  PRN_Font& font0 = def->Fonts[0];
  // Done before the name is asked, so that the fields already hold values to offer as defaults.
  if (*p == 0 && PRN_Text(font0.Name).empty()) {
    PRN_SetText(font0.Name, "Plain");
    std::memset(&font0.Select, 0, sizeof font0.Select);
    font0.CPI = 10.0;
    def->Font_Count = 1;
  }

  char line[96];
  std::snprintf(line, sizeof line, "\n\n  Font %d definition: %d font(s) are currently defined.",
                *p, std::max<int>(*p, def->Font_Count));
  Pd_Put(c, line);

  PRN_Font& font = def->Fonts[*p];
  Pd_Put(c, "\n\n  Enter the name of the font. ");
  std::string name(PRN_Text(font.Name));
  Pd_GetLine(c, &name, PRN_TEXT_SIZE - 1);
  PRN_SetText(font.Name, name);

  if (!name.empty()) {
    Pd_Put(c, "\n\n  Enter the control string to select the font. ");
    Pd_EditCtl(c, &font.Select, PRN_CTL_MAX);
    Pd_Put(c, "\n\n  Enter the number of characters in one inch. ");
    char cpi[64];
    std::snprintf(cpi, sizeof cpi, "%5.2f", font.CPI);
    std::string answer = cpi;
    Pd_GetLine(c, &answer, 5);
    font.CPI = Pd_LeadingReal(answer);
    // p now counts the entries passed; stopping at PRN_FONT_MAX keeps the next pass from indexing
    // beyond the table.
    if (++*p == PRN_FONT_MAX) {
      Pd_Put(c, "\n\n  The font table is full. ");
      return false;
    }
    Pd_Put(c, "\n\n\n  Do you want to define another font?");
    return Pd_AskYesNo(c, false);
  }

  if (*p < def->Font_Count) RemoveFont(def, *p);
  if (*p > 0) --*p;
  Pd_Goto(c, 7, 2);
  Pd_Put(c, "Deleted this font entry. Do you wish ");
  Pd_Put(c, "to define another font?");
  return Pd_AskYesNo(c, false);
}

void AskOnce(Pd_Console& c, PRN_Def* def) {
  Pd_ClearScreen(c);
  Pd_Put(c, "Part 4: Font Definition - ");
  Pd_Put(c, PRN_Text(def->Name));
  int p = 0;
  while (AskFont(c, def, &p)) {
  }
  // Only ever raises the count: stopping at p 1 with 3 stored fonts keeps all 3.
  if (p > def->Font_Count) def->Font_Count = static_cast<int16_t>(p);
}

}  // namespace

void Pd_AskFonts(Pd_Console& c, PRN_Def* def) {
  do AskOnce(c, def);
  while (!Pd_AskContinue(c));
}
