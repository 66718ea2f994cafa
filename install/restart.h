#pragma once
#include <functional>
#include <string>
#include <vector>

// The warm restart. The DOS machine is the suite's environment: the next
// program of the suite reads the new AUTOEXEC.BAT, so nothing needs to run.
// Only when DOS_RESTART_COMMAND is set is that command run (split into
// words, no shell) and waited for, after the caller gave the terminal back.
// -1 when it is not set or not a command (the caller tells the user the new
// settings apply to programs started from now on); -2 when `stopped` says
// so (a break came), asked with the break signals held back up to the start
// of the command, so none that comes before it is missed; otherwise the
// command's exit status, 127 when it could not be started.
int Inst_Reboot(const std::function<bool()>& stopped = nullptr);

// Words of a command line: blanks separate; '...' is taken as it stands;
// in "..." and outside quotes a backslash takes the next character as it
// is. false for an unclosed quote or no word at all.
bool Inst_Split_Command(const std::string& text, std::vector<std::string>* words);
