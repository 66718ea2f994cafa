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
// No core dump may carry a secret: no core file at all, and the process is
// not dumpable (nor readable by other processes of the user). Called first
// thing by every program; returns 0 or an error number.
int Sig_ForbidCoreDumps();
