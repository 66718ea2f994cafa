/*
 * Drives the BIOS layer against a HeadlessTerminal: scripted bytes come out as keys in the
 * keyboard queue, and screen cells come out as escape sequences in the terminal's output.
 * Bios_Service moves both and advances the virtual clock that the timing tests read. The layer's
 * state is global, so the fixture resets it and attaches a terminal before Bios_Start. Tests that
 * bring their own terminal reset the layer before attaching it.
 */
#include "platform/bios/bios.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bios/keyboard_queue.h"
#include "platform/bios/video.h"
#include "platform/term/headless_terminal.h"
#include "platform/term/key_backlog.h"
#include "platform/term/signals.h"

namespace {

// Empties the queue while collecting, so a later call sees only keys that arrived since.
std::vector<PcKey> Queued() {
  std::vector<PcKey> keys;
  PcKey k;
  while (Kbq_Get(&k)) keys.push_back(k);
  return keys;
}

class Bios : public ::testing::Test {
 protected:
  void SetUp() override {
    // A NO_COLOR set in the caller's environment would select monochrome and upset the colour
    // checks.
    unsetenv("NO_COLOR");
    Bios_Reset();
    Bios_SetComposeHook(nullptr);
    Bios_Attach(&term_);
    ASSERT_TRUE(Bios_Start());
  }
  void TearDown() override {
    Bios_Reset();
    Bios_SetComposeHook(nullptr);
    Bios_Attach(nullptr);
  }
  HeadlessTerminal term_;
};

TEST_F(Bios, TypedKeysReachTheQueue) {
  // An Esc and an x that arrive together make Alt-X, not two keys.
  term_.type("ab\x1b[A\x1bx");
  Bios_Service(100);
  EXPECT_EQ(Queued(),
            (std::vector<PcKey>{PcKey{'a', 0x1E}, PcKey{'b', 0x30}, pckey::kUp, pckey::kAltX}));
}

TEST_F(Bios, RefreshShowsTheScreenWithoutTakingInput) {
  bool stepped = false;
  term_.when_idle([&] { stepped = true; });
  term_.type("a");
  Video_At(0, 0) = Cell{'Q', 0x07};
  // Refresh draws the Q but neither runs the idle step nor takes the typed key; both are left to
  // Bios_Service.
  Bios_Refresh();
  EXPECT_NE(term_.output().find('Q'), std::string::npos);
  EXPECT_FALSE(stepped);
  EXPECT_EQ(Kbq_Count(), 0);
  Bios_Service(0);
  EXPECT_TRUE(stepped);
  Bios_Service(0);
  EXPECT_EQ(Kbq_Count(), 1);
}

TEST_F(Bios, LoneEscArrivesAfterItsWait) {
  term_.type("\x1b");
  Bios_Service(1000);
  // The Esc might still begin a sequence, so no key is given yet and no time has passed.
  EXPECT_EQ(Kbq_Count(), 0);
  EXPECT_EQ(Bios_ClockMs(), 0);
  // The next wait is cut to the Esc deadline instead of the full second.
  Bios_Service(1000);
  EXPECT_EQ(Queued(), (std::vector<PcKey>{pckey::kEsc}));
  EXPECT_EQ(Bios_ClockMs(), 100);
}

TEST_F(Bios, EscWaitComesFromTheTerminal) {
  HeadlessTerminal slow;
  slow.set_esc_wait_ms(300);
  Bios_Reset();
  Bios_Attach(&slow);
  slow.type("\x1b");
  // The rest arrives at 250 ms, within this terminal's 300. With the 100 ms of the previous test
  // the Esc would have been delivered alone.
  slow.type_ahead("[B", 250);  // a slow link: still one arrow
  for (int i = 0; i < 5 && Kbq_Count() == 0; ++i) Bios_Service(1000);
  EXPECT_EQ(Queued(), (std::vector<PcKey>{pckey::kDown}));
}

// A burst longer than the ring waits in the terminal layer and moves on as
// the program reads: nothing is lost, nothing rings.
TEST_F(Bios, BurstLongerThanTheRingArrivesWhole) {
  std::string arrows;
  for (int i = 0; i < 200; ++i) arrows += "\x1b[B";
  term_.type(arrows);
  int downs = 0;
  PcKey k;
  // At 15 keys a pass, 200 arrows need at least 14 passes; the limit of 100 only ends the loop
  // should keys go missing.
  for (int i = 0; i < 100 && downs < 200; ++i) {
    Bios_Service(0);
    EXPECT_LE(Kbq_Count(), 15);
    while (Kbq_Get(&k)) downs += k == pckey::kDown;
  }
  EXPECT_EQ(downs, 200);
  EXPECT_EQ(term_.bells(), 0);
}

// Outside a text field a paste arrives as the keys it stands for, its line
// ends left out; a paste longer than any field is refused with a bell.
TEST_F(Bios, PasteOutsideAFieldAndAPasteTooLongForAny) {
  const std::string text(40, 'p');
  term_.type("\x1b[200~" + text + "\r\x1b[201~");
  // One byte over the limit refuses the whole paste; the z behind it shows that later input still
  // gets through.
  term_.type("\x1b[200~" + std::string(KeyBacklog::kMaxPaste + 1, 'q') + "\x1b[201~z");
  std::string got;
  PcKey k;
  for (int i = 0; i < 40 && !Bios_TerminalGone(); ++i) {
    Bios_Service(0);
    while (Kbq_Get(&k)) got += static_cast<char>(k.ch);
  }
  EXPECT_EQ(got, text + "z");
  EXPECT_EQ(term_.bells(), 1);
}

TEST_F(Bios, TypedStepsWaitForAnEmptyQueue) {
  Kbq_PutEnd(pckey::kEnter);
  term_.type("z");
  Bios_Service(40);  // the program is not idle: nothing delivered, time passes
  EXPECT_EQ(Kbq_Count(), 1);
  EXPECT_EQ(Bios_ClockMs(), 40);
  Kbq_Flush();
  Bios_Service(40);
  EXPECT_EQ(Queued(), (std::vector<PcKey>{PcKey{'z', 0x2C}}));
}

// Written by a break handler that may run in signal context, hence this type.
volatile sig_atomic_t g_breaks = 0;
void CountBreak() {
  g_breaks = g_breaks + 1;
}

TEST_F(Bios, EndOfInputRaisesTheBreakOnce) {
  g_breaks = 0;
  ASSERT_EQ(Sig_InstallBreak(CountBreak), 0);
  EXPECT_FALSE(Bios_TerminalGone());
  // Nothing was scripted, so the first service call already meets the end of input.
  Bios_Service(10);
  EXPECT_TRUE(Bios_TerminalGone());
  EXPECT_EQ(g_breaks, 1);
  int64_t before = Bios_ClockMs();
  Bios_Service(50);
  Bios_Service(50);
  EXPECT_EQ(g_breaks, 1);
  // Timed waits still end: the virtual clock moves on.
  EXPECT_EQ(Bios_ClockMs(), before + 100);
  Sig_RestoreBreak();
  Bios_Reset();
  EXPECT_FALSE(Bios_TerminalGone());
}

TEST_F(Bios, ServiceBringsTheTerminalUpToDate) {
  int composed = 0;
  // The lambda captures nothing, so it reaches the local count through this static pointer, set
  // anew on each run.
  static int* counter;
  counter = &composed;
  Bios_SetComposeHook([] { ++*counter; });
  Video_At(0, 0) = Cell{'Z', 0x1F};
  // A step that types nothing but is not yet due keeps the input from ending during the calls
  // below.
  term_.type_ahead("", 1000);
  Bios_Service(0);
  EXPECT_EQ(composed, 1);
  std::string first = term_.output();
  // Attribute 0x1F splits into foreground 15, bright white (97), and background 1, blue (44).
  EXPECT_NE(first.find("\x1b[0;97;44mZ"), std::string::npos);
  Bios_Service(0);
  EXPECT_EQ(term_.output(), first) << "nothing changed, nothing sent";
  Video_At(0, 1) = Cell{'Y', 0x1F};
  Bios_Service(0);
  // Only the changed cell is sent: move to row 1, column 2, counted from 1, draw it, then return
  // the cursor to its place.
  EXPECT_EQ(term_.output().substr(first.size()), "\x1b[1;2H\x1b[0;97;44mY\x1b[1;1H");
  // The hook runs on each service call, even the one that sent nothing.
  EXPECT_EQ(composed, 3);
}

TEST_F(Bios, ResizeDuringAWaitIsDrawnAtOnce) {
  Video_At(3, 3) = Cell{'R', 0x1E};
  // Twenty rows are too few for the 25-row screen, so the notice replaces it until the terminal
  // grows again.
  term_.resize(20, 80);
  Bios_Service(100);
  EXPECT_NE(term_.output().find("Please enlarge the terminal to 80x25"), std::string::npos);
  size_t mark = term_.output().size();
  term_.resize(25, 80);
  Bios_Service(100);
  std::string redraw = term_.output().substr(mark);
  EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(redraw.find("\x1b[0;93;44mR"), std::string::npos) << "whole screen drawn again";
}

// Keys typed blind while the notice asks for a larger terminal are not the
// program's: they ring and are gone. Ctrl-C still arrives.
TEST_F(Bios, KeysWhileTheNoticeIsUpAreDiscardedWithABell) {
  HeadlessTerminal small(20, 70);
  Bios_Reset();
  Bios_Attach(&small);
  ASSERT_TRUE(Bios_Start());
  small.type("\x1b\r\x03");
  small.type_ahead("\x1b[200~pasted\x1b[201~", 10);
  for (int i = 0; i < 4; ++i) Bios_Service(200);
  EXPECT_NE(small.output().find("Please enlarge the terminal to 80x25"), std::string::npos);
  EXPECT_EQ(Queued(), (std::vector<PcKey>{pckey::kCtrlC}));
  EXPECT_GE(small.bells(), 1);
  // Bells are counted before enlarging, so the Enter typed afterwards must arrive without a new
  // one.
  int bells = small.bells();
  small.resize(25, 80);
  small.type("\r");
  for (int i = 0; i < 3 && Kbq_Count() == 0; ++i) Bios_Service(200);
  EXPECT_EQ(Queued(), (std::vector<PcKey>{pckey::kEnter}));
  EXPECT_EQ(small.bells(), bells);
  // The local terminal dies with this test, so the layer is moved back to the fixture's before
  // TearDown uses it.
  Bios_Reset();
  Bios_Attach(&term_);
}

TEST_F(Bios, MonochromeWhenTheTerminalHasNoColour) {
  HeadlessTerminal mono(25, 80, false);
  Bios_Reset();
  Bios_Attach(&mono);
  EXPECT_EQ(Video_IsColor(), 0);
  ASSERT_TRUE(Bios_Start());
  // Black on light grey has no colour to send here and comes out as reverse video, code 7.
  Video_At(0, 0) = Cell{'M', 0x70};
  mono.type_ahead("", 1000);
  Bios_Service(0);
  EXPECT_NE(mono.output().find("\x1b[0;7mM"), std::string::npos);
  // An explicit setting overrides what the terminal reports.
  Video_SetColor(1);
  EXPECT_EQ(Video_IsColor(), 1);
  Bios_Reset();
  Bios_Attach(&term_);
}

TEST_F(Bios, NoColorSelectsMonochrome) {
  EXPECT_EQ(Video_IsColor(), 1);
  // An empty value is enough, and the change is seen without a restart.
  setenv("NO_COLOR", "", 1);
  EXPECT_EQ(Video_IsColor(), 0);
  unsetenv("NO_COLOR");
}

TEST_F(Bios, WaitSecondsFollowsTheCalendarClock) {
  term_.type_ahead("w", 700);
  // The wait keeps servicing the terminal, so the w due at 700 ms is queued meanwhile.
  Bios_WaitSeconds(2);
  EXPECT_GE(Bios_ClockMs(), 2000);
  EXPECT_LT(Bios_ClockMs(), 2100);
  EXPECT_EQ(Queued(), (std::vector<PcKey>{PcKey{'w', 0x11}}));
}

TEST_F(Bios, StartAndStopAreIdempotent) {
  EXPECT_TRUE(Bios_Start());
  // The second start reports success without starting the terminal again.
  EXPECT_EQ(term_.start_count(), 1);
  Bios_Stop();
  Bios_Stop();
  EXPECT_FALSE(Bios_Started());
  EXPECT_EQ(term_.stop_count(), 1);
}

TEST(BiosDetached, NothingToServiceAndRealClocks) {
  Bios_Reset();
  Bios_Attach(nullptr);
  EXPECT_FALSE(Bios_Start());
  int64_t t0 = Bios_ClockMs();
  Bios_Service(1000);  // returns at once
  Bios_WaitSeconds(0);
  // The clock is real here, so a full wait would have added 1000 ms; staying under 500 shows that
  // the call returned early.
  EXPECT_LT(Bios_ClockMs() - t0, 500);
  EXPECT_LE(std::abs(Bios_CalendarTime() - time(nullptr)), 1);
}

}  // namespace
