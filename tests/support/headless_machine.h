#pragma once
#include "platform/term/headless_terminal.h"

// The machine reset, with a headless terminal attached and its screen taken.
// When the script runs out the terminal hangs up, and the break this raises
// ends whatever still waits for a key, so a test never hangs.
class HeadlessMachine {
 public:
  explicit HeadlessMachine(bool colour = true);
  ~HeadlessMachine();
  HeadlessMachine(const HeadlessMachine&) = delete;
  HeadlessMachine& operator=(const HeadlessMachine&) = delete;

  // For tests whose leftover steps are the point (the program ended early).
  void allow_unfinished_script() { script_must_finish_ = false; }

  HeadlessTerminal term;

 private:
  bool script_must_finish_ = true;
};
