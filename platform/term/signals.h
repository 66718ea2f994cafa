#pragma once

// Interrupts are signals here. The break handler runs for SIGINT, SIGTERM and
// SIGHUP (and when the terminal goes away); it must be async-signal-safe.
using BreakHandler = void (*)();

// Installs the handler; returns 0 or an error number (errno of sigaction).
int Sig_InstallBreak(BreakHandler handler);
// Removes it again (default dispositions).
void Sig_RestoreBreak();
// Calls the installed handler as if a break signal came (hang-up of a terminal).
void Sig_RaiseBreak();
// "Interrupts disabled": blocks (0) or unblocks (1) the break signals.
// Returns the previous state (1 enabled, 0 disabled).
int Sig_Enable(int enable);
// Gives the terminal back on every signal whose default ends the process
// (SIGSEGV, SIGPIPE, SIGUSR1, real-time signals...), then dies of it; and at exit.
void Sig_InstallEmergencyRestore(void (*restore)());
// For a handler of a stop signal (Ctrl-Z): whether the signal's default
// would stop the process. A process group with no member whose parent is in
// another group of its session (started as a terminal's own command, by a
// shell without job control, over `ssh -t`) is orphaned: the kernel
// discards the stop there and nothing would ever continue the program.
// Async-signal-safe.
bool Sig_StopTakesEffect();
// From inside the handler of the stop signal sig: stops the process as the
// default action does and returns once it is continued (at once when the
// stop was discarded). The handler is in place again on return.
void Sig_StopSelf(int sig);
// No core dump may carry a secret: no core file at all, and the process is
// not dumpable (nor readable by other processes of the user). Called first
// thing by every program; returns 0 or an error number.
int Sig_ForbidCoreDumps();
