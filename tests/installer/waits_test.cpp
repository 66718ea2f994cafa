// The installer's two waits on the headless terminal's clock.
#include <gtest/gtest.h>

#include "installer/inst_screens.h"
#include "kit/keyboard.h"
#include "platform/bios/bios.h"
#include "platform/bios/keyboard_queue.h"
#include "tests/support/headless_machine.h"
#include "ui/abort.h"

namespace {

TEST(InstPause, LastsItsSecondsWithoutAKey) {
  HeadlessMachine machine;
  machine.term.when_idle([] {}, 5000);
  int64_t start = Bios_ClockMs();
  Inst_Pause(2);
  int64_t took = Bios_ClockMs() - start;
  EXPECT_GE(took, 2000);
  EXPECT_LT(took, 2200);
  KB_Wait(Break_KeyFilter, 0, 0);  // lets the script's last step run
}

TEST(InstPause, AKeyEndsItAndIsTaken) {
  HeadlessMachine machine;
  machine.term.type("x", 500);
  int64_t start = Bios_ClockMs();
  Inst_Pause(2);
  EXPECT_LT(Bios_ClockMs() - start, 1000);
  EXPECT_EQ(Kbq_Count(), 0);
}

}  // namespace
