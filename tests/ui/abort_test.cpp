// The abort convention: the break filter, the operation poll and the y/n question.
#include "ui/abort.h"

#include <gtest/gtest.h>

#include "kit/window.h"
#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "platform/bios/keyboard_queue.h"
#include "platform/term/headless_terminal.h"
#include "tests/support/headless_machine.h"

namespace {

class Abort : public ::testing::Test {
 protected:
  void SetUp() override { User_Abort = 0; }
  HeadlessMachine machine;
  HeadlessTerminal& term = machine.term;
};

TEST_F(Abort, FilterTurnsCtrlCIntoEscAndEveryLaterKeyToo) {
  // The record holds character 03 with scan code 2E, which is Ctrl-C; the filter rewrites it in
  // place.
  KeyRecord k{1, 0x03, 0x2E, 1};
  Break_KeyFilter(&k, 0, 0);
  EXPECT_EQ(k.ch, 0x1B);
  EXPECT_EQ(k.scan, 0x01);
  EXPECT_EQ(Break_Flag, 1);
  // An ordinary letter becomes Esc too, because Break_Flag is now set.
  KeyRecord other{1, 'a', 0x1E, 1};
  Break_KeyFilter(&other, 0, 0);
  EXPECT_EQ(other.ch, 0x1B);
  // A record without a key gives the filter nothing to rewrite, so it puts an Esc into the
  // keyboard queue instead.
  KeyRecord none{0, 0, 0, 1};
  Break_KeyFilter(&none, 0, 0);
  PcKey queued;
  ASSERT_TRUE(Kbq_Peek(&queued)) << "a waiting read gets Esc at once";
  EXPECT_EQ(queued, (PcKey{0x1B, 0x01}));
}

TEST_F(Abort, FilterDoesNothingBeforeTheHandlersAreIn) {
  Break_Installed = 0;
  KeyRecord k{1, 0x03, 0x2E, 1};
  Break_KeyFilter(&k, 0, 0);
  EXPECT_EQ(k.ch, 0x03);
  EXPECT_EQ(Break_Flag, 0);
}

TEST_F(Abort, PollConsumesOtherKeysAndStopsOnEscOrBreak) {
  term.when_idle([] {}, 1'000'000);  // the terminal stays for the whole test
  machine.allow_unfinished_script();
  Kbq_PutEnd(PcKey{'x', 0x2D});
  EXPECT_EQ(Poll_Abort(), 0);
  EXPECT_EQ(Kbq_Count(), 0) << "keys other than Esc are dropped";
  Kbq_PutEnd(PcKey{0x1B, 0x01});
  EXPECT_EQ(Poll_Abort(), 1);
  EXPECT_EQ(User_Abort, 1);
  EXPECT_EQ(Break_Flag, 0) << "Esc stops only the operation";

  // The flag stays set after an abort until the caller clears it.
  User_Abort = 0;  // the next operation starts clear
  EXPECT_EQ(Poll_Abort(), 0);
  // Ctrl-C ends the operation as Esc does, but sets Break_Flag as well.
  Kbq_PutEnd(PcKey{0x03, 0x2E});
  EXPECT_EQ(Poll_Abort(), 1);
  EXPECT_EQ(Break_Flag, 1);
}

TEST_F(Abort, YesNoTakesOnlyLowerCaseYAndNAndEsc) {
  // A result of 1 means aborted, and the answer then keeps its -1. In the first case Y, N and
  // Enter are passed over until the small y answers 1.
  struct Case {
    const char* typed;
    int result;
    int16_t answer;
  } cases[] = {
      {"YN\ry", 0, 1},
      {"Nn", 0, 0},
      {"q\x1b", 1, -1},
  };
  for (const Case& c : cases) {
    User_Abort = 0;
    term.type(c.typed);
    int16_t answer = -1;
    EXPECT_EQ(Ask_YesNo(&answer), c.result) << c.typed;
    EXPECT_EQ(answer, c.answer) << c.typed;
    EXPECT_EQ(User_Abort, c.result) << c.typed;
    // No key left over from this case may answer the next question.
    Kbq_Flush();
  }
}

TEST_F(Abort, YesNoReturnsAtOnceAfterABreak) {
  // No key is typed in this test, so the question has to return without reading one.
  Break_Flag = 1;
  int16_t answer = -1;
  EXPECT_EQ(Ask_YesNo(&answer), 1);
  EXPECT_EQ(User_Abort, 1);
  EXPECT_EQ(answer, -1);
}

}  // namespace
