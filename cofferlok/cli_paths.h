#pragma once
// Host paths of the command line in the DOS view.
#include <string>

enum class Cli_Path_Role {
  kSource,        // an existing file or directory (never a link)
  kNewContainer,  // a regular file, or a name for a new one (Cli_New_Container_Path)
  kContainer,     // an existing regular file
  kTargetDir,     // an existing directory (a link to one is followed)
};

// The DOS path of a host path (relative ones from the working directory).
// When the folder holding it lies on no drive, that folder (a target
// directory itself) gets a drive of its own, as the programs' folder does.
// False with *error, a line that names the operand as given.
bool Cli_Dos_Path(const std::string& operand, Cli_Path_Role role, std::string* dos,
                  std::string* error);
// A container to be made (or replaced) under the host name the operand
// gives, as it is spelt: *dos_dir the DOS path of its folder (mapped as
// above), *leaf its host name. The name needs no DOS form; the DOS path of
// the folder and the name together must still fit a DOS path, since the
// report names the container by them.
bool Cli_New_Container_Path(const std::string& operand, std::string* dos_dir, std::string* leaf,
                            std::string* error);
