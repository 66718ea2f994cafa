/*
 * Asks for the reset code and the on and off strings of bold and underline, editing each one in
 * the caller's PRN_Def. A no to the continue question runs the whole screen again, starting from
 * what the last pass stored.
 */
#include <cstring>
#include <string>

#include "pdefine/ctl_editor.h"
#include "pdefine/parts.h"
#include "pdefine/yes_no.h"

namespace {

// The "off" string means nothing without its "on" string.
void AskPair(Pd_Console& c, const char* on_prompt, PRN_Ctl_Str* on, const char* off_prompt,
             PRN_Ctl_Str* off) {
  Pd_Put(c, on_prompt);
  Pd_EditCtl(c, on, PRN_CTL_MAX);
  if (on->Count) {
    Pd_Put(c, off_prompt);
    Pd_EditCtl(c, off, PRN_CTL_MAX);
  } else {
    // Zeroes the count and the codes alike, so emptying the on string also drops an off string
    // kept from an earlier pass.
    std::memset(off, 0, sizeof *off);
  }
}

void AskOnce(Pd_Console& c, PRN_Def* def) {
  Pd_ClearScreen(c);
  Pd_Put(c, "Part 2: Control Strings - ");
  Pd_Put(c, PRN_Text(def->Name));
  Pd_Put(c, "\n\n  Enter the ASCII code that will reset the printer. ");
  Pd_EditCtl(c, &def->Reset, PRN_CTL_MAX);
  AskPair(c, "\n\n  Enter the ASCII string to enable bold print. ", &def->Bold_On,
          "\n  Enter the ASCII string to disable bold print. ", &def->Bold_Off);
  AskPair(c, "\n\n  Enter the ASCII string to enable underline. ", &def->Under_On,
          "\n  Enter the ASCII string to disable underline. ", &def->Under_Off);
}

}  // namespace

void Pd_AskControlStrings(Pd_Console& c, PRN_Def* def) {
  do AskOnce(c, def);
  while (!Pd_AskContinue(c));
}
