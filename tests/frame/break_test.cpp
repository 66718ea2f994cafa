// Breaks unwind the menus and end the program without the quit question.
#include <gtest/gtest.h>

#include <csignal>

#include "frame/break_handlers.h"
#include "platform/bios/console.h"
#include "platform/term/program_exit.h"
#include "tests/frame/program_run.h"
#include "tests/support/screen_text.h"
#include "ui/abort.h"

namespace {

TEST(Break, CtrlCInAPulldownEndsTheProgramWithoutAsking) {
  ProgramRun run;
  auto& t = run.term();
  t.type("\r", kAfterSplashMs);  // HELP pull-down
  t.type("\x03");
  bool still_running = false;
  t.when_idle([&] { still_running = true; }, 100);
  run.allow_unfinished_script();  // the probe must find the program gone
  EXPECT_EQ(run.run(), 0);
  EXPECT_FALSE(still_running);
}

TEST(Break, QuitAfterABreakDoesNotAsk) {
  ProgramRun run;
  auto& t = run.term();
  bool still_running = false;
  t.when_idle([&] { raise(SIGINT); }, kAfterSplashMs);
  t.when_idle([&] { still_running = true; }, 100);
  run.allow_unfinished_script();  // the probe must find the program gone
  EXPECT_EQ(run.run(), 0);
  EXPECT_FALSE(still_running);
  EXPECT_EQ(Break_Flag, 0) << "reset for the next run";
}

TEST(Break, TerminalThatGoesAwayEndsTheProgram) {
  ProgramRun run;  // no script: the input ends at the first key read
  EXPECT_EQ(run.run(), 0);
}

TEST(Break, SecondInstallationEndsWith255) {
  Console_Reset();
  Break_ResetForTest();
  EXPECT_EQ(Break_Init(), 0);
  int code = 0;
  try {
    Break_Init();
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 255);
  EXPECT_NE(Con_Transcript().find("Error: Attempt to re-initialize Control-Break System\n"),
            std::string::npos);
  Break_ResetForTest();
}

}  // namespace
