#pragma once
// The command line's own terminal (/dev/tty), for passwords and questions
// when no option answers them; and the break signals, which only ask the
// operation to stop.
#include <termios.h>

#include <cstddef>
#include <string>

// SIGINT, SIGTERM and SIGHUP set a flag the operation polls; a second one
// does the same, so nothing is cut off halfway. SIGPIPE is ignored: a
// closed output is a failed write, not a killed operation.
void Cli_Catch_Signals();
bool Cli_Interrupted();

enum class Tty_Read { kOk, kEnd, kInterrupted };

class Cli_Tty {
 public:
  Cli_Tty();
  ~Cli_Tty();
  Cli_Tty(const Cli_Tty&) = delete;
  Cli_Tty& operator=(const Cli_Tty&) = delete;
  // False when the process has no terminal.
  bool Available() const { return fd_ >= 0; }
  void Write(const std::string& text) const;
  // The prompt, then one line typed without echo into buffer (capacity
  // bytes with the NUL; *too_long when more was typed, the rest then
  // dropped). The line end is not kept. Keys typed before the prompt
  // showed are dropped; Ctrl-D (at once or after some keys) is kEnd.
  // The echo stays off after it, until End_Quiet: keys typed while the
  // password is checked are never shown. Ctrl-Z gives the terminal's own
  // modes back while stopped (or rings the bell where no shell could
  // continue the program); once continued the echo is off again and the
  // prompt is shown anew for the whole line.
  Tty_Read Read_Secret(const std::string& prompt, char* buffer, size_t capacity, bool* too_long);
  // The terminal's own modes back; keys typed since the last line was read
  // are dropped.
  void End_Quiet();
  // The prompt, then y or n (either case): kOk with *yes; Esc or Ctrl-D:
  // kEnd. After Ctrl-Z and fg the question (again) is shown anew.
  Tty_Read Read_Yes_No(const std::string& prompt, const std::string& again, bool* yes);

 private:
  // The terminal without the local modes clear until End_Quiet, through
  // stops (see Read_Secret).
  void Begin_Quiet(tcflag_t clear);
  Tty_Read Key_Yes_No(const std::string& again, bool* yes);
  int fd_ = -1;
};
