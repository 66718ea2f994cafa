#pragma once
// Runs the real cofferlok program as a child process, without a
// controlling terminal unless a pseudo-terminal is asked for.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct Cli_Result {
  int status = -1;  // exit status; 128 + n when killed by signal n
  std::string out;
  std::string err;
  std::string tty;  // what the program wrote to its terminal
};

struct Cli_Run_Options {
  std::vector<std::string> env;  // NAME=VALUE on top of the test's own
  std::string cwd;               // empty: the test's
  // With a terminal: typed in pieces, each after the program wrote
  // something to it that ends with the piece's expected text.
  bool terminal = false;
  std::vector<std::pair<std::string, std::string>> typed;  // {wait for, then type}
  // Standard error on the terminal too (its text then joins tty).
  bool err_on_terminal = false;
  // Called every millisecond while the program runs, with what it wrote to
  // its terminal so far; returns a signal number to send it (0: none).
  std::function<int(const std::string& tty)> watch;
  // A shell command run on the same terminal after the program ends (its
  // output joins the program's); the exit status stays the program's.
  std::string then;
  // Standard output into this file (/dev/full) instead of being kept.
  std::string stdout_file;
};

Cli_Result Run_Cofferlok(const std::vector<std::string>& args, const Cli_Run_Options& options = {});
