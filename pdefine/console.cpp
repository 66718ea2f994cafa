/*
 * Turns the dialogue's screen actions into ANSI sequences and reads its keys, with both ends
 * reached through the console's interfaces.
 */
#include "pdefine/console.h"

#include <cstdio>

#include "platform/term/program_exit.h"

int Pd_GetKey(Pd_Console& c) {
  // Shows any buffered prompt before the wait for a key.
  c.out->Flush();
  int key = c.keys->Next();
  if (key < 0) {
    c.input_ended = true;
    Prog_Exit(PD_EXIT_INPUT_ENDED);
  }
  key &= 0x7F;
  if (key == 3) {
    Pd_Put(c, "\n*** ^c exit ***\n");
    c.out->Flush();
    Prog_Exit(0);
  }
  return key;
}

void Pd_Put(Pd_Console& c, std::string_view text) {
  c.out->Write(text);
}

void Pd_Bell(Pd_Console& c) {
  Pd_Put(c, "\a");
}

void Pd_RubOut(Pd_Console& c) {
  Pd_Put(c, "\b \b");
}

void Pd_Goto(Pd_Console& c, int row, int col) {
  char seq[32];
  // ANSI positions count from 1, so row 3, column 0 is sent as 04;01.
  std::snprintf(seq, sizeof seq, "\033[%02d;%02dH", row + 1, col + 1);
  Pd_Put(c, seq);
}

void Pd_ClearScreen(Pd_Console& c) {
  Pd_Put(c, "\033[2J");
  if (c.home_after_clear) Pd_Put(c, "\033[H");
}

void Pd_ClearRow(Pd_Console& c, int row) {
  Pd_Goto(c, row, 0);
  Pd_Put(c, "\033[K");
}
