#pragma once
#include <string>

// Where PRINTER.INF is kept. Beside the program (prog_dir, a DOS path), or,
// when that folder is not writable (an installed program), in the user's
// configuration folder, $XDG_CONFIG_HOME/cofferlok (default
// ~/.config/cofferlok). The configuration folder's file is read first, and a
// choice is saved where it will be read again.

// Host path of the configuration folder; empty when neither XDG_CONFIG_HOME
// (absolute) nor HOME is set.
std::string PRN_Inf_ConfigDir();

// Reads the choice into pd_dir (PRN_INF_DIR_SIZE bytes) and pd_name
// (PRN_INF_NAME_SIZE bytes). False, with both untouched, when there is no
// file, it is not a usable PRINTER.INF, or the folder it names is missing.
bool PRN_Inf_Load(const char* prog_dir, char* pd_dir, char* pd_name);

// Writes both whole buffers as the new PRINTER.INF, put in place only once
// it is on the device and reads back right. 0, or a DOS error number; the
// file before stays as it was on any failure.
int PRN_Inf_Save(const char* prog_dir, const char* pd_dir, const char* pd_name);
