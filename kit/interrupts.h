#pragma once

// Interrupt service installation over signals: vector 1Bh (Ctrl-Break) is the
// break signals SIGINT, SIGTERM, SIGHUP; vector 23h (DOS Ctrl-C) is recorded and
// served when a Ctrl-C reaches DOS console input.
struct IS_Record {
  int vector = 0;
  void (*handler)() = nullptr;
  const char* ident = nullptr;
  int option = 0;
  bool installed = false;
  void (*previous)() = nullptr;  // the handler in place before this one
};

// 0, or an error number (1: vector outside 0..255; errno of the signal call).
int IS_Install(int vector, void (*handler)(), const char* ident, IS_Record* record, int stack_size,
               int option);
// Puts back what was in place before the record's handler.
void IS_Remove(IS_Record* record);
// 1 enables, 0 disables interrupts (blocks the break signals); previous state.
int UT_IntFlag(int enable);
// DOS extended break checking (AX=3300h/3301h): set 1 to change it; returns previous.
int DOS_BreakCheck(int set, int value);
