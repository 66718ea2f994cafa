#include "platform/bios/bios.h"

#include <string.h>
#include <time.h>

#include <algorithm>
#include <memory>

#include "platform/bios/console.h"
#include "platform/bios/keyboard_queue.h"
#include "platform/bios/video.h"
#include "platform/term/headless_terminal.h"
#include "platform/term/key_backlog.h"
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
std::unique_ptr<KeyDecoder> g_decoder = std::make_unique<KeyDecoder>();
// Heap-allocated once: large, and its slots are wiped as they are read.
std::unique_ptr<KeyBacklog> g_backlog = std::make_unique<KeyBacklog>();
ScreenWriter g_writer;
Bios_PasteRoomFn g_paste_room = nullptr;

// Bytes asked of the terminal at a time; each decodes to at most one entry.
constexpr size_t kReadSize = 256;

// While a gone real terminal is "waited on", the program must not spin.
constexpr int kGoneSleepMs = 5;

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

// The notice asks for a larger terminal: keys typed blind are not the
// program's, except Ctrl-C.
bool TooSmall() {
  return g_started && (g_term->rows() < kScreenRows || g_term->cols() < kScreenCols);
}

// Decides a paste that lies whole at the backlog's front (end mark at end_at):
// its characters go on as typed keys, or the whole paste is dropped with a bell.
void DecidePaste(long end_at) {
  KeyBacklog& b = *g_backlog;
  size_t end = static_cast<size_t>(end_at);
  int chars = 0;
  bool inner_line_end = false, line_end = false;
  for (size_t i = 1; i < end; ++i) {
    KeyKind k = b.at(i).kind;
    if (k == KeyKind::kPastedKey) {
      ++chars;
      if (line_end) inner_line_end = true;
    } else if (k == KeyKind::kPastedLineEnd) {
      line_end = true;
    }
  }
  bool too_long = b.at(end).key.ch == KeyBacklog::kTooLongMark;
  int room = 0;
  bool takes_enter = false;
  bool field = g_paste_room && g_paste_room(&room, &takes_enter);
  // A field has one line: text after a line end cannot be typed into it.
  bool refused = too_long || (field && (chars > room || inner_line_end));
  if (refused) {
    for (size_t i = 0; i <= end; ++i) b.pop();
    g_term->bell();
    return;
  }
  bool enter_sent = false;
  for (size_t i = 1; i <= end; ++i) {
    DecodedKey& k = b.at(i);
    if (k.kind == KeyKind::kPastedKey) {
      k.kind = KeyKind::kKey;
    } else if (k.kind == KeyKind::kPastedLineEnd && field && takes_enter && !enter_sent) {
      k.kind = KeyKind::kKey;
      enter_sent = true;
    } else {
      k.kind = KeyKind::kDropped;
    }
  }
  b.pop();
}

// Moves waiting keys into the BIOS ring while it has room.
void Pump() {
  KeyBacklog& b = *g_backlog;
  bool small = TooSmall();
  bool rang = false;
  auto discard = [&] {
    b.pop();
    if (!rang) g_term->bell();
    rang = true;
  };
  while (!b.empty()) {
    DecodedKey& front = b.at(0);
    if (front.kind == KeyKind::kPasteBegin) {
      long end = b.paste_end();
      if (end < 0) return;  // the rest of the paste is still coming
      if (small) {
        for (long i = 0; i < end; ++i) b.pop();
        discard();
        continue;
      }
      // The field must look as it will when the paste's first key is read.
      if (Kbq_Count() != 0) return;
      DecidePaste(end);
      continue;
    }
    if (front.kind != KeyKind::kKey) {
      b.pop();
      continue;
    }
    if (small && !(front.key == pckey::kCtrlC)) {
      discard();
      continue;
    }
    if (Kbq_PutEnd(front.key) != 0) return;
    b.pop();
  }
}

void WaitWhileGone(int max_wait_ms) {
  int ms = max_wait_ms < 0 ? kGoneSleepMs : std::min(max_wait_ms, kGoneSleepMs);
  if (auto* headless = dynamic_cast<HeadlessTerminal*>(g_term)) {
    // Virtual time still passes for the program's timed waits.
    uint8_t buf[1];
    headless->read_input(buf, 0, max_wait_ms, false);
  } else if (ms > 0) {
    SleepMs(ms);
  }
}

}  // namespace

void Bios_Attach(Terminal* term) {
  g_term = term;
  g_decoder = term ? std::make_unique<KeyDecoder>(term->esc_wait_ms(), term->key_forms())
                   : std::make_unique<KeyDecoder>();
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
  KeyDecoder& decoder = *g_decoder;
  if (g_gone) {
    WaitWhileGone(max_wait_ms);
    decoder.tick(g_term->now_ms(), *g_backlog);
    Pump();
    return;
  }
  Pump();
  int wait = max_wait_ms;
  int64_t deadline = decoder.deadline();
  if (deadline >= 0) {
    int64_t left = std::max<int64_t>(0, deadline - g_term->now_ms());
    if (wait < 0 || left < wait) wait = static_cast<int>(left);
  }
  bool idle = Kbq_Count() == 0 && g_backlog->empty() && deadline < 0;
  // With the backlog full the tty keeps the rest: the terminal's bytes wait there.
  size_t cap = g_backlog->room() > kReadSize + KeyDecoder::kMaxPending ? kReadSize : 0;
  uint8_t buf[kReadSize];
  int n = cap > 0 ? g_term->read_input(buf, cap, wait, idle) : 0;
  int64_t now = g_term->now_ms();
  if (n > 0) decoder.feed(buf, static_cast<size_t>(n), now, *g_backlog);
  explicit_bzero(buf, sizeof buf);
  decoder.tick(now, *g_backlog);
  Pump();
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

void Bios_SetPasteRoom(Bios_PasteRoomFn room) {
  g_paste_room = room;
}

Bios_PasteRoomFn Bios_PasteRoom() {
  return g_paste_room;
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
  g_decoder->reset();
  g_backlog->clear();
  g_paste_room = nullptr;
  g_writer = ScreenWriter();
  g_gone = false;
  g_break_raised = false;
}
