#pragma once
// cofferlok view: the viewer on one stored file, on the full screen, with
// the menus' own code. The container's DOS path is settled before the
// program starts, since its folder may need a drive of its own.
#include <string>

#include "cofferlok/cli_args.h"

class Cli_Viewer {
 public:
  explicit Cli_Viewer(const Cli_Command& command) : command_(command) {}
  // False with *error when the container's path does not lead to a file.
  bool Resolve(std::string* error);
  // In the program's place of the main menu: the password, the stored
  // file, the viewer. The exit status; why it failed goes to standard
  // error, which the user sees once the terminal is given back.
  int Run();

 private:
  const Cli_Command& command_;
  std::string container_dos_;
};
