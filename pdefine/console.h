#pragma once
#include <string>
#include <string_view>

// The console of the dialogue: keys in, ANSI text out. Both ends are
// interfaces so that the dialogue runs on a terminal, a pipe or a test's
// byte strings alike.

class Pd_KeySource {
 public:
  virtual ~Pd_KeySource() = default;
  // Next key byte, or -1 when the input has ended.
  virtual int Next() = 0;
};

class Pd_Output {
 public:
  virtual ~Pd_Output() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Flush() {}
};

// Exit status when the input ends before the dialogue does.
constexpr int PD_EXIT_INPUT_ENDED = 1;

struct Pd_Console {
  Pd_KeySource* keys;
  Pd_Output* out;
  // A DOS ANSI driver homes the cursor when it clears the screen; most
  // terminals do not, so a terminal gets an explicit home as well.
  bool home_after_clear = false;
  bool input_ended = false;
};

// Reads one key without echo, top bit cleared. Ctrl-C ends the program with
// status 0, the end of input with PD_EXIT_INPUT_ENDED (through ProgramExit).
int Pd_GetKey(Pd_Console& c);

void Pd_Put(Pd_Console& c, std::string_view text);
void Pd_Bell(Pd_Console& c);
// Erases the character before the cursor.
void Pd_RubOut(Pd_Console& c);
// Row and column count from 0.
void Pd_Goto(Pd_Console& c, int row, int col);
void Pd_ClearScreen(Pd_Console& c);
// Clears a whole row; the cursor stays at its start.
void Pd_ClearRow(Pd_Console& c, int row);
