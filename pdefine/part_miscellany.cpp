/*
 * Asks for the printer's name, device, graphics ability, hics per inch and backspace code, storing
 * each answer before the next question. Numbers and the single code go through temporary text or
 * control strings, since the editors work on those.
 */
#include <string>

#include "pdefine/ctl_editor.h"
#include "pdefine/line_input.h"
#include "pdefine/numbers.h"
#include "pdefine/parts.h"
#include "pdefine/yes_no.h"

namespace {

// Taking the array by reference admits only fields of exactly PRN_TEXT_SIZE, which keeps the input
// limit true to the field.
void AskText(Pd_Console& c, char (&field)[PRN_TEXT_SIZE]) {
  std::string text(PRN_Text(field));
  Pd_GetLine(c, &text, PRN_TEXT_SIZE - 1);
  PRN_SetText(field, text);
}

void AskOnce(Pd_Console& c, PRN_Def* def) {
  Pd_ClearScreen(c);
  Pd_Put(c, "Printer Definition Utility\n");
  Pd_Put(c, "------- ---------- -------\n\n");
  Pd_Put(c, "This  utility  is  used  to define the  printer  characteristics\n");
  Pd_Put(c, "that kp has to know about  and  to create the printer definition\n");
  Pd_Put(c, "file.  All  instructions  are given within the kp documentation.\n");
  Pd_Put(c, "You should have your printer manual handy.\n");
  Pd_Put(c, "\n\nPart 1: Miscellany\n\n");

  Pd_Put(c, "\n  Enter the name of the printer. ");
  AskText(c, def->Name);

  Pd_Put(c, "\n\n  Enter the logical device to use. ");
  if (PRN_Text(def->Device).empty()) PRN_SetText(def->Device, "lpt1");
  AskText(c, def->Device);

  Pd_Put(c, "\n\n  Does your printer recognize graphics characters? ");
  Pd_Put(c, "\n  -->Those with Ascii values between 179 and 218? ");
  def->Graphics = Pd_AskYesNo(c, def->Graphics != 0) ? 1 : 0;

  Pd_Put(c, "\n  Enter the number of hics in one inch. ");
  // A value of 0 shows as an empty answer, and an empty answer reads back as 0.
  std::string hics = Pd_WholeText(def->Hics_Per_Inch);
  Pd_GetLine(c, &hics, 3);
  def->Hics_Per_Inch = static_cast<double>(Pd_LeadingInt(hics, -2147483647L, 2147483647L));

  Pd_Put(c, "\n\n  Enter the backspace character. (nearly always 8) ");
  PRN_Ctl_Str bs{};
  bs.Count = 1;
  bs.Codes[0] = def->Backspace ? def->Backspace : 8;
  // Remembered because the edit may empty the string: with 127 stored, an emptied answer keeps
  // 127; with 0 stored, it gives 8.
  uint8_t proposed = bs.Codes[0];
  Pd_EditCtl(c, &bs, 1);
  def->Backspace = bs.Count ? bs.Codes[0] : proposed;
}

}  // namespace

void Pd_AskMiscellany(Pd_Console& c, PRN_Def* def) {
  do AskOnce(c, def);
  while (!Pd_AskContinue(c));
}
