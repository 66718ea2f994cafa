/*
 * Collects how the print head is moved: the strings around the command, the strategy digit, the
 * offset and two yes/no flags. Answers go straight into the PRN_Def, so a repeated pass offers
 * them again. The strategy question stands apart from the rest and can be asked without them.
 */
#include <string>

#include "pdefine/ctl_editor.h"
#include "pdefine/line_input.h"
#include "pdefine/numbers.h"
#include "pdefine/parts.h"
#include "pdefine/yes_no.h"

namespace {

void AskOnce(Pd_Console& c, PRN_Def* def) {
  Pd_ClearScreen(c);
  Pd_Put(c, "Part 3: Print Head Positioning - ");
  Pd_Put(c, PRN_Text(def->Name));
  Pd_Put(c, "\n\n\n  Enter the ASCII code to start of the head movement command. ");
  Pd_EditCtl(c, &def->Lead_In, PRN_CTL_MAX);
  Pd_Put(c, "\n\n  Enter the ASCII code to end the head movement command. ");
  Pd_EditCtl(c, &def->Lead_Out, PRN_CTL_MAX);

  Pd_Put(c, "\n\n  Enter the digit corresponding to the movement strategy that your\n");
  Pd_Put(c, "  particular printer uses. Currently supported strategies are:\n\n");
  Pd_Put(c, "    0 - Print the given leadin string x plus the given offset times.\n");
  Pd_Put(c, "    1 - Print the leadin followed by the ASCII charater that equals\n");
  Pd_Put(c, "        x plus the given offset.\n");
  Pd_Put(c, "    2 - Print the leadin followed by the two digit ASCII number that\n");
  Pd_Put(c, "        equals x plus the given offset.\n");
  Pd_Put(c, "    3 - Epson graphics mode (x%256, x/256, followed by x nulls.\n");
  Pd_Put(c, "\n  Enter the strategy type. ");
  Pd_AskStrategy(c, def);

  Pd_Put(c, "\n  Enter any offset value. ");
  std::string offset = std::to_string(def->Offset);
  Pd_GetLine(c, &offset, 4);
  // The clamp limits are those of int16_t, so the cast cannot change the value; an answer without
  // a number stores 0.
  def->Offset = static_cast<int16_t>(Pd_LeadingInt(offset, -32768, 32767));

  Pd_Put(c, "\n  Should the font be reset after any head movement? ");
  // Any nonzero flag counts as yes for the default, and the answer is stored as exactly 1 or 0.
  def->Font_Reset = Pd_AskYesNo(c, def->Font_Reset != 0) ? 1 : 0;
  Pd_Put(c, "\n Should spaces instead of hics be used for justifying? ");
  def->Space_Justify = Pd_AskYesNo(c, def->Space_Justify != 0) ? 1 : 0;
}

}  // namespace

void Pd_AskStrategy(Pd_Console& c, PRN_Def* def) {
  // A stored value outside the supported range is offered as 0, and Enter then stores that 0 over
  // it.
  int current = def->Strategy >= 0 && def->Strategy <= PRN_STRATEGY_MAX ? def->Strategy : 0;
  char digit = static_cast<char>('0' + current);
  // The backspace puts the cursor back on the proposed digit, so the final digit overwrites it
  // instead of following it.
  Pd_Put(c, std::string{digit, '\b'});
  for (;;) {
    int key = Pd_GetKey(c);
    if (key == 13) break;
    if (key >= '0' && key <= '0' + PRN_STRATEGY_MAX) {
      digit = static_cast<char>(key);
      break;
    }
  }
  Pd_Put(c, std::string(1, digit));
  def->Strategy = static_cast<int16_t>(digit - '0');
}

void Pd_AskHeadPositioning(Pd_Console& c, PRN_Def* def) {
  do AskOnce(c, def);
  while (!Pd_AskContinue(c));
}
