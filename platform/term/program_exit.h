#pragma once

// Ends the running program with a DOS exit code. The entry point catches it,
// gives the terminal back and returns the code; tests catch it the same way.
struct ProgramExit {
  int code;
};

[[noreturn]] inline void Prog_Exit(int code) {
  throw ProgramExit{code};
}
