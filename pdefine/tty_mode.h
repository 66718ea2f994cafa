#pragma once

// Key-at-a-time input without echo on a terminal. The saved terminal mode
// comes back on every way out: normal end, exit(), fatal and ending signals.

// Catches SIGINT so that a break reads as Ctrl-C at the next key, and the
// ending signals so that they give the terminal back first.
void Pd_InstallSignals();
// True (once) when a break came since the last call.
bool Pd_TakeInterrupt();
// Puts the terminal on fd into raw input mode; false when it is no terminal.
bool Pd_TtyRawBegin(int fd);
// Restores the saved mode (again harmless).
void Pd_TtyRawEnd();
