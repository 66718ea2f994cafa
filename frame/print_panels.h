#pragma once
// The copies panel and the status window that Print File and Print
// Directory share.
#include <cstdint>

#include "kit/window.h"

enum class Copies_End {
  kStart,    // F10: print
  kEscape,   // Esc: back to the choice before
  kOther,    // the panel ended another way (Enter)
  kNoPanel,  // the window could not be made
};

// The "Number of Copies: " panel at screen row 9, column 40. It stays on
// display under the status window until it is destroyed.
class Copies_Panel {
 public:
  Copies_Panel() = default;
  ~Copies_Panel();
  Copies_Panel(const Copies_Panel&) = delete;
  Copies_Panel& operator=(const Copies_Panel&) = delete;
  // Asks again; *copies starts at 1 each time.
  Copies_End Run(uint16_t* copies);

 private:
  Window window_ = nullptr;
};

// The 4 x 26 status window at screen row 13, column 40, shown from its
// creation until it is destroyed.
class Print_Status {
 public:
  Print_Status();
  ~Print_Status();
  Print_Status(const Print_Status&) = delete;
  Print_Status& operator=(const Print_Status&) = delete;
  void Put(int row, int col, const char* text);
  // Brings what was put to the terminal before work that reads no keys.
  void Show_Now();
  // Waits for a key; the window is closed afterwards.
  void Wait_Key();

 private:
  Window window_ = nullptr;
};

// "No Printer Available" and "( Please Hit a Key)", then a key.
void Print_No_Printer(Print_Status& status);
// The outcome on row 0, row 1 blanked, "Press any key...." on row 2, a key.
void Print_Outcome(Print_Status& status, const char* outcome);
