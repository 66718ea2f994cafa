#include "kit/interrupts.h"

#include "platform/term/signals.h"

namespace {
int g_break_check = 0;  // DOS starts with BREAK=OFF
}

int IS_Install(int vector, void (*handler)(), const char* ident, IS_Record* record,
               int /*stack_size*/, int option) {
  if (vector < 0 || vector > 255) return 1;
  if (!record || !handler) return 2;
  record->vector = vector;
  record->handler = handler;
  record->ident = ident;
  record->option = option;
  record->previous = nullptr;
  if (vector == 0x1B) {
    int err = Sig_InstallBreak(handler);
    if (err != 0) return err;
  }
  // Vector 23h is DOS's own Ctrl-C exit; with the keyboard read through the
  // BIOS queue it is never raised here, so recording the handler is enough.
  record->installed = true;
  return 0;
}

void IS_Remove(IS_Record* record) {
  if (!record || !record->installed) return;
  if (record->vector == 0x1B) Sig_RestoreBreak();
  record->installed = false;
}

int UT_IntFlag(int enable) {
  return Sig_Enable(enable);
}

int DOS_BreakCheck(int set, int value) {
  int previous = g_break_check;
  if (set) g_break_check = value ? 1 : 0;
  return previous;
}
