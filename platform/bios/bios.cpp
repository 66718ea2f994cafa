#include "platform/bios/bios.h"

#include <time.h>

#include <algorithm>
#include <vector>

#include "platform/bios/console.h"
#include "platform/bios/keyboard_queue.h"
#include "platform/bios/video.h"
#include "platform/term/key_decoder.h"
#include "platform/term/screen_writer.h"
#include "platform/term/signals.h"
#include "platform/term/terminal.h"

namespace {

// The emulated machine. Power_On puts it back as it starts (the terminal
// attached and the compose hook stay); the keyboard queue, the video memory
// and the console are reset with it.
struct Machine {
  Terminal* term = nullptr;
  void (*compose)() = nullptr;
  bool started = false;
  bool gone = false;
  bool break_raised = false;
  KeyDecoder decoder;
  ScreenWriter writer;

  void Power_On() {
    Terminal* kept_term = term;
    void (*kept_compose)() = compose;
    *this = Machine();
    term = kept_term;
    compose = kept_compose;
  }
};
Machine g;

int64_t RealClockMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SleepMs(int ms) {
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void Refresh() {
  if (!g.started) return;
  if (g.term->take_resized()) g.writer.invalidate();
  if (g.compose) g.compose();
  g.writer.set_colour(Video_IsColor() != 0);
  std::string out =
      g.writer.update(Video_Cells(), Video_GetCursor(), g.term->rows(), g.term->cols());
  if (!out.empty()) g.term->write_output(out);
}

// A key the queue has no room for is lost, and the BIOS beeps.
void Queue(const std::vector<PcKey>& keys) {
  for (PcKey k : keys)
    if (Kbq_PutEnd(k) != 0) g.term->bell();
}

}  // namespace

void Bios_Attach(Terminal* term) {
  g.term = term;
}

Terminal* Bios_Terminal() {
  return g.term;
}

bool Bios_Start() {
  if (g.started) return true;
  if (!g.term || !g.term->start()) return false;
  g.started = true;
  g.writer.invalidate();
  return true;
}

void Bios_Stop() {
  if (g.started) {
    g.term->stop();
    g.started = false;
  }
  Err_Flush();
}

bool Bios_Started() {
  return g.started;
}

void Bios_Service(int max_wait_ms) {
  if (!g.term) return;
  Refresh();
  std::vector<PcKey> keys;
  if (g.gone) {
    g.term->wait_gone(max_wait_ms);
    g.decoder.tick(g.term->now_ms(), keys);
    Queue(keys);
    return;
  }
  int wait = max_wait_ms;
  int64_t deadline = g.decoder.deadline();
  if (deadline >= 0) {
    int64_t left = std::max<int64_t>(0, deadline - g.term->now_ms());
    if (wait < 0 || left < wait) wait = static_cast<int>(left);
  }
  bool idle = Kbq_Count() == 0 && deadline < 0;
  uint8_t buf[256];
  int n = g.term->read_input(buf, sizeof buf, wait, idle);
  int64_t now = g.term->now_ms();
  if (n > 0) g.decoder.feed(buf, static_cast<size_t>(n), now, keys);
  g.decoder.tick(now, keys);
  Queue(keys);
  if (n < 0) {
    g.gone = true;
    if (!g.break_raised) {
      g.break_raised = true;
      Sig_RaiseBreak();
    }
  }
  // A resize seen during the wait is drawn at once, not at the next call.
  if (g.started && n == 0) {
    if (g.term->take_resized()) {
      g.writer.invalidate();
      Refresh();
    }
  }
}

void Bios_SetComposeHook(void (*hook)()) {
  g.compose = hook;
}

void Bios_Invalidate() {
  g.writer.invalidate();
}

int64_t Bios_ClockMs() {
  return g.term ? g.term->now_ms() : RealClockMs();
}

time_t Bios_CalendarTime() {
  return g.term ? g.term->calendar_time() : time(nullptr);
}

void Bios_WaitSeconds(double seconds) {
  time_t start = Bios_CalendarTime();
  while (difftime(Bios_CalendarTime(), start) < seconds) {
    if (!g.term) SleepMs(10);  // nothing to service; just let time pass
    Bios_Service(50);
  }
}

bool Bios_TerminalGone() {
  return g.gone;
}

void Bios_Reset() {
  if (g.started) {
    g.term->stop();
    g.started = false;
  }
  Kbq_Reset();
  Video_Reset();
  Console_Reset();
  g.Power_On();
}
