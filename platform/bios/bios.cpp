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

Terminal* g_term = nullptr;
bool g_started = false;
bool g_gone = false;
bool g_break_raised = false;
void (*g_compose)() = nullptr;
KeyDecoder g_decoder;
ScreenWriter g_writer;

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
  if (!g_started) return;
  if (g_term->take_resized()) g_writer.invalidate();
  if (g_compose) g_compose();
  g_writer.set_colour(Video_IsColor() != 0);
  std::string out =
      g_writer.update(Video_Cells(), Video_GetCursor(), g_term->rows(), g_term->cols());
  if (!out.empty()) g_term->write_output(out);
}

// A key the queue has no room for is lost, and the BIOS beeps.
void Queue(const std::vector<PcKey>& keys) {
  for (PcKey k : keys)
    if (Kbq_PutEnd(k) != 0) g_term->bell();
}

}  // namespace

void Bios_Attach(Terminal* term) {
  g_term = term;
}

Terminal* Bios_Terminal() {
  return g_term;
}

bool Bios_Start() {
  if (g_started) return true;
  if (!g_term || !g_term->start()) return false;
  g_started = true;
  g_writer.invalidate();
  return true;
}

void Bios_Stop() {
  if (g_started) {
    g_term->stop();
    g_started = false;
  }
  Err_Flush();
}

bool Bios_Started() {
  return g_started;
}

void Bios_Service(int max_wait_ms) {
  if (!g_term) return;
  Refresh();
  std::vector<PcKey> keys;
  if (g_gone) {
    g_term->wait_gone(max_wait_ms);
    g_decoder.tick(g_term->now_ms(), keys);
    Queue(keys);
    return;
  }
  int wait = max_wait_ms;
  int64_t deadline = g_decoder.deadline();
  if (deadline >= 0) {
    int64_t left = std::max<int64_t>(0, deadline - g_term->now_ms());
    if (wait < 0 || left < wait) wait = static_cast<int>(left);
  }
  bool idle = Kbq_Count() == 0 && deadline < 0;
  uint8_t buf[256];
  int n = g_term->read_input(buf, sizeof buf, wait, idle);
  int64_t now = g_term->now_ms();
  if (n > 0) g_decoder.feed(buf, static_cast<size_t>(n), now, keys);
  g_decoder.tick(now, keys);
  Queue(keys);
  if (n < 0) {
    g_gone = true;
    if (!g_break_raised) {
      g_break_raised = true;
      Sig_RaiseBreak();
    }
  }
  // A resize seen during the wait is drawn at once, not at the next call.
  if (g_started && n == 0) {
    if (g_term->take_resized()) {
      g_writer.invalidate();
      Refresh();
    }
  }
}

void Bios_SetComposeHook(void (*hook)()) {
  g_compose = hook;
}

void Bios_Invalidate() {
  g_writer.invalidate();
}

int64_t Bios_ClockMs() {
  return g_term ? g_term->now_ms() : RealClockMs();
}

time_t Bios_CalendarTime() {
  return g_term ? g_term->calendar_time() : time(nullptr);
}

void Bios_WaitSeconds(double seconds) {
  time_t start = Bios_CalendarTime();
  while (difftime(Bios_CalendarTime(), start) < seconds) {
    if (!g_term) SleepMs(10);  // nothing to service; just let time pass
    Bios_Service(50);
  }
}

bool Bios_TerminalGone() {
  return g_gone;
}

void Bios_Reset() {
  if (g_started) {
    g_term->stop();
    g_started = false;
  }
  Kbq_Reset();
  Video_Reset();
  Console_Reset();
  g_decoder.reset();
  g_writer = ScreenWriter();
  g_gone = false;
  g_break_raised = false;
}
