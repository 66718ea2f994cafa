/*
 * Both questions wait for a key that decides and pass over the others. The parts of the dialogue
 * use Pd_AskContinue as their loop condition, so a no there repeats the part.
 */
#include "pdefine/yes_no.h"

bool Pd_AskYesNo(Pd_Console& c, bool default_yes) {
  Pd_Put(c, default_yes ? " (Y/n) " : " y/N) ");
  bool yes;
  for (;;) {
    int key = Pd_GetKey(c);
    if (key >= 'A' && key <= 'Z') key += 'a' - 'A';
    if (key == 13) {
      yes = default_yes;
      break;
    }
    if (key == 'y' || key == 'n') {
      yes = key == 'y';
      break;
    }
  }
  Pd_Put(c, yes ? " Yes\n" : " No \n");
  return yes;
}

bool Pd_AskContinue(Pd_Console& c) {
  Pd_Goto(c, 23, 0);
  Pd_Put(c, "Do you wish to continue?");
  bool yes = Pd_AskYesNo(c, true);
  Pd_ClearRow(c, 23);
  return yes;
}
