/*
 * Installs handlers for BIOS Control-Break (0x1B) and DOS Control-C (0x23). Both only raise
 * Break_Flag, which ordinary code such as Form_Run checks after a key arrives. Break_Init must run
 * once: a second call, or a failed install, prints an error and exits the program.
 */
#include "frame/break_handlers.h"

#include "kit/interrupts.h"
#include "kit/keyboard.h"
#include "platform/bios/console.h"
#include "platform/bios/keyboard_queue.h"
#include "platform/term/program_exit.h"
#include "ui/abort.h"

namespace {

IS_Record Break_Record;
IS_Record CtrlC_Record;
constexpr int kHandlerStack = 1500;

// Runs in signal context: one store and one key into the queue.
void CtlBrk_Handler() {
  Break_Flag = 1;
  // The key goes to the front of the queue, ahead of anything typed earlier.
  Kbq_PutFrontFromSignal(PcKey{0x03, 0x2E});
}

void CtrlC_Handler() {
  Break_Flag = 1;
}

}  // namespace

// Removes only the Control-Break handler; the Control-C one stays.
void Break_Restore() {
  IS_Remove(&Break_Record);
}

int Break_Init() {
  if (Break_Installed) {
    Con_Printf("Error: Attempt to re-initialize Control-Break System\n");
    Break_Restore();
    Prog_Exit(255);
  }
  if (DOS_BreakCheck(0, 0)) DOS_BreakCheck(1, 0);
  Key_Filter = Break_KeyFilter;
  Break_Installed = 1;
  int err = IS_Install(0x1B, CtlBrk_Handler, "CTLBRK 12/18/89", &Break_Record, kHandlerStack, 1);
  if (err) {
    Con_Printf("Error Installing BIOS Control-Break Handler\n");
    Prog_Exit(err);
  }
  err = IS_Install(0x23, CtrlC_Handler, "CTRL_C 12/18/89", &CtrlC_Record, kHandlerStack, 1);
  if (err) {
    Con_Printf("Error Installing DOS Control-C Handler\n");
    // The first handler is already in place here, so it is taken out before exiting.
    Break_Restore();
    Prog_Exit(err);
  }
  return 0;
}

void Break_ResetForTest() {
  Break_Restore();
  IS_Remove(&CtrlC_Record);
  Break_Installed = 0;
  Break_Flag = 0;
  User_Abort = 1;
}
