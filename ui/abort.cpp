/*
 * Turns a break into Esc keys and a lasting request to stop. Poll_Abort and Ask_YesNo pass
 * Break_KeyFilter to KB_Poll and test Break_Flag before and after, because the filter may set it
 * during the poll. Nothing here clears User_Abort, so it must be 0 before an operation starts or
 * both stop at once.
 */
#include "ui/abort.h"

#include "kit/interrupts.h"
#include "platform/bios/bios.h"
#include "platform/bios/keyboard_queue.h"

void Break_KeyFilter(KeyRecord* key, int, int) {
  if (!Break_Installed || !key) return;
  if (!Break_Flag) {
    if (key->avail && key->ch == 0x03 && key->scan == 0x2E) {
      key->ch = 0x1B;
      key->scan = 0x01;
      Break_Flag = 1;
    }
    return;
  }
  if (key->avail) {
    key->ch = 0x1B;
    key->scan = 0x01;
  } else {
    // With no key at hand, an Esc is queued for a later read.
    int was = UT_IntFlag(0);
    Kbq_PutEnd(PcKey{0x1B, 0x01});
    UT_IntFlag(was);
  }
}

int Poll_Abort() {
  if (Break_Flag || User_Abort) {
    User_Abort = 1;
    return 1;
  }
  PcKey key;
  int got = KB_Poll(Break_KeyFilter, 0, 0, &key, 1);
  if (Break_Flag || (got && key.ch == 0x1B && key.scan == 0x01)) {
    User_Abort = 1;
    return 1;
  }
  return 0;
}

int Ask_YesNo(int16_t* answer) {
  for (;;) {
    if (Break_Flag || User_Abort) {
      User_Abort = 1;
      return 1;
    }
    PcKey key;
    int got = KB_Poll(Break_KeyFilter, 0, 0, &key, 1);
    if (Break_Flag) {
      User_Abort = 1;
      return 1;
    }
    if (!got) {
      Bios_Service(20);
      continue;
    }
    if (key.ch == 0x1B && key.scan == 0x01) {
      User_Abort = 1;
      return 1;
    }
    // Only lower-case codes match; other keys go round again.
    if (key.ch == 'y' && key.scan == 0x15) {
      if (answer) *answer = 1;
      return 0;
    }
    if (key.ch == 'n' && key.scan == 0x31) {
      if (answer) *answer = 0;
      return 0;
    }
  }
}
