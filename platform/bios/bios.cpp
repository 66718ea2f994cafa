#include "platform/bios/bios.h"

#include <string.h>
#include <time.h>

#include <algorithm>
#include <memory>

#include "platform/bios/console.h"
#include "platform/bios/keyboard_queue.h"
#include "platform/bios/video.h"
#include "platform/term/key_backlog.h"
#include "platform/term/key_decoder.h"
#include "platform/term/screen_writer.h"
#include "platform/term/signals.h"
#include "platform/term/terminal.h"

namespace {

// Bytes asked of the terminal at a time; each decodes to at most one entry.
constexpr size_t kReadSize = 256;

// The emulated machine. Power_On puts it back as it starts (the terminal
// attached, its key decoding and the compose hook stay); the keyboard queue,
// the video memory and the console are reset with it.
struct Machine {
  Terminal* term = nullptr;
  void (*compose)() = nullptr;
  bool started = false;
  bool gone = false;
  bool break_raised = false;
  std::unique_ptr<KeyDecoder> decoder = std::make_unique<KeyDecoder>();
  // Heap-allocated once: large, and its slots are wiped as they are read.
  std::unique_ptr<KeyBacklog> backlog = std::make_unique<KeyBacklog>();
  ScreenWriter writer;
  Bios_PasteRoomFn paste_room = nullptr;

  // The decoder keeps what the attached terminal declared; the backlog keeps
  // its one allocation.
  void Power_On() {
    started = false;
    gone = false;
    break_raised = false;
    decoder->reset();
    backlog->clear();
    writer = ScreenWriter();
    paste_room = nullptr;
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

// The notice asks for a larger terminal: keys typed blind are not the
// program's, except Ctrl-C.
bool TooSmall() {
  return g.started && (g.term->rows() < kScreenRows || g.term->cols() < kScreenCols);
}

// Decides a paste that lies whole at the backlog's front (end mark at end_at):
// its characters go on as typed keys, or the whole paste is dropped with a bell.
void DecidePaste(long end_at) {
  KeyBacklog& b = *g.backlog;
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
  bool field = g.paste_room && g.paste_room(&room, &takes_enter);
  // A field has one line: text after a line end cannot be typed into it.
  bool refused = too_long || (field && (chars > room || inner_line_end));
  if (refused) {
    for (size_t i = 0; i <= end; ++i) b.pop();
    g.term->bell();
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
  KeyBacklog& b = *g.backlog;
  bool small = TooSmall();
  bool rang = false;
  auto discard = [&] {
    b.pop();
    if (!rang) g.term->bell();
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

}  // namespace

void Bios_Attach(Terminal* term) {
  g.term = term;
  g.decoder = term ? std::make_unique<KeyDecoder>(term->esc_wait_ms(), term->key_forms())
                   : std::make_unique<KeyDecoder>();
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
  if (g.gone) {
    g.term->wait_gone(max_wait_ms);
    g.decoder->tick(g.term->now_ms(), *g.backlog);
    Pump();
    return;
  }
  Pump();
  int wait = max_wait_ms;
  int64_t deadline = g.decoder->deadline();
  if (deadline >= 0) {
    int64_t left = std::max<int64_t>(0, deadline - g.term->now_ms());
    if (wait < 0 || left < wait) wait = static_cast<int>(left);
  }
  bool idle = Kbq_Count() == 0 && g.backlog->empty() && deadline < 0;
  // With the backlog full the tty keeps the rest: the terminal's bytes wait there.
  size_t cap = g.backlog->room() > kReadSize + KeyDecoder::kMaxPending ? kReadSize : 0;
  uint8_t buf[kReadSize];
  int n = cap > 0 ? g.term->read_input(buf, cap, wait, idle) : 0;
  int64_t now = g.term->now_ms();
  if (n > 0) g.decoder->feed(buf, static_cast<size_t>(n), now, *g.backlog);
  explicit_bzero(buf, sizeof buf);
  g.decoder->tick(now, *g.backlog);
  Pump();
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

void Bios_Refresh() {
  if (g.term) Refresh();
}

void Bios_SetPasteRoom(Bios_PasteRoomFn room) {
  g.paste_room = room;
}

Bios_PasteRoomFn Bios_PasteRoom() {
  return g.paste_room;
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
