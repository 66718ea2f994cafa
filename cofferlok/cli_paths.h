#pragma once
// Host paths of the command line in the DOS view.
#include <string>

enum class Cli_Path_Role {
  kSource,        // an existing file or directory (never a link)
  kNewContainer,  // a regular file, or a name for a new one
  kContainer,     // an existing regular file
  kTargetDir,     // an existing directory (a link to one is followed)
};

// The DOS path of a host path (relative ones from the working directory).
// When the folder holding it lies on no drive, that folder (a target
// directory itself) gets a drive of its own, as the programs' folder does.
// False with *error, a line that names the operand as given.
bool Cli_Dos_Path(const std::string& operand, Cli_Path_Role role, std::string* dos,
                  std::string* error);
