/*
 * Brings the shared machine state up around a headless terminal and takes it down again, so
 * instances must not overlap.
 */
#include "tests/support/headless_machine.h"

#include <gtest/gtest.h>

#include "kit/machine.h"
#include "kit/window.h"
#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "platform/term/signals.h"
#include "ui/abort.h"

HeadlessMachine::HeadlessMachine(bool colour) : term(25, 80, colour) {
  Machine_Reset();
  Bios_Attach(&term);
  Bios_Start();
  Sig_InstallBreak(+[] { Break_Flag = 1; });
  Break_Installed = 1;
  Break_Flag = 0;
}

HeadlessMachine::~HeadlessMachine() {
  // Checked first, while the terminal is still attached and the screen has not been stopped.
  if (script_must_finish_) {
    EXPECT_TRUE(term.script_done()) << "the key script did not run to its end";
  }
  Bios_Stop();
  Bios_Attach(nullptr);
  Sig_RestoreBreak();
  Break_Installed = 0;
  Break_Flag = 0;
  User_Abort = 1;
}
