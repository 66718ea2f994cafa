#pragma once
#include <vector>

#include "platform/term/key_decoder.h"

// What the terminfo entry of a terminal type says that we use.
struct TerminfoInfo {
  bool found = false;  // the type has an entry
  int colours = 0;     // its `colors` (0 when it declares none)
  // Its key capabilities that stand for PC keys, in the order they are tried.
  std::vector<KeyForm> keys;
};

// Reads the entry of term (a $TERM value) through ncurses; found is false
// when there is none. Leaves ncurses' current terminal as it was.
TerminfoInfo Terminfo_Read(const char* term);
