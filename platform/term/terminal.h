#pragma once
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/term/key_decoder.h"

// What the programs need of a terminal. The real one talks to the tty; the
// headless one replays a key script on a virtual clock for tests.
class Terminal {
 public:
  virtual ~Terminal() = default;
  // Takes the screen (alternate screen, raw keys); false when it cannot.
  virtual bool start() = 0;
  // Gives the terminal back exactly as it was found. Safe to call twice.
  virtual void stop() = 0;
  // Waits at most timeout_ms for input. program_idle: the program has nothing
  // queued and is waiting for a key. Returns bytes read, 0 on timeout, -1 when
  // the terminal is gone (hang-up, end of input).
  virtual int read_input(uint8_t* buf, size_t cap, int timeout_ms, bool program_idle) = 0;
  virtual void write_output(std::string_view bytes) = 0;
  virtual void bell() = 0;
  virtual int rows() = 0;
  virtual int cols() = 0;
  virtual bool has_colour() = 0;
  // Monotonic milliseconds and calendar seconds.
  virtual int64_t now_ms() = 0;
  virtual time_t calendar_time() = 0;
  // True once after the size changed (SIGWINCH) or the screen must be drawn
  // again whole (the program was stopped and continued).
  virtual bool take_resized() = 0;
  // The keys this terminal sends by its own description, tried before the
  // built-in forms, and how long a lone Esc waits (ESCDELAY).
  virtual std::vector<KeyForm> key_forms() { return {}; }
  virtual int64_t esc_wait_ms() { return KeyDecoder::kDefaultEscWaitMs; }
  // Lets a little time pass once the terminal has gone, at most max_wait_ms
  // (-1: no limit), so a program that still polls does not spin.
  virtual void wait_gone(int max_wait_ms) {
    constexpr int kPauseMs = 5;
    int ms = max_wait_ms < 0 || max_wait_ms > kPauseMs ? kPauseMs : max_wait_ms;
    struct timespec ts = {0, ms * 1000000L};
    while (ms > 0 && nanosleep(&ts, &ts) != 0) {
    }
  }
};
