#pragma once
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/term/terminal.h"

// A terminal for tests: input comes from a script, time is a virtual clock
// that only moves when the program waits.
class HeadlessTerminal : public Terminal {
 public:
  explicit HeadlessTerminal(int rows = 25, int cols = 80, bool colour = true);

  // Script steps run in order. Each waits until the program is idle (waiting
  // for a key with nothing queued) and then until after_ms have passed since
  // the previous step.
  void type(std::string bytes, int64_t after_ms = 0);
  // Bytes that arrive after_ms after the previous step whether or not the
  // program waits for a key (typed ahead, during the splash...).
  void type_ahead(std::string bytes, int64_t after_ms);
  // Runs fn (reading the screen, say) when the program is next idle.
  void when_idle(std::function<void()> fn, int64_t after_ms = 0);
  // Terminal size change (SIGWINCH) as a step.
  void resize(int rows, int cols, int64_t after_ms = 0);
  // When the script has run out and the program waits: end of input (-1).
  bool script_done() const { return steps_.empty(); }

  std::string output() const { return output_; }
  int bells() const { return bells_; }
  bool started() const { return started_; }
  int start_count() const { return starts_; }
  int stop_count() const { return stops_; }

  bool start() override;
  void stop() override;
  int read_input(uint8_t* buf, size_t cap, int timeout_ms, bool program_idle) override;
  void write_output(std::string_view bytes) override;
  void bell() override { ++bells_; }
  int rows() override { return rows_; }
  int cols() override { return cols_; }
  bool has_colour() override { return colour_; }
  int64_t now_ms() override { return now_; }
  time_t calendar_time() override { return 1'700'000'000 + now_ / 1000; }
  bool take_resized() override;
  std::vector<KeyForm> key_forms() override { return forms_; }
  int64_t esc_wait_ms() override { return esc_wait_; }
  // What the terminal would declare (read when the machine attaches it).
  void set_key_forms(std::vector<KeyForm> forms) { forms_ = std::move(forms); }
  void set_esc_wait_ms(int64_t ms) { esc_wait_ = ms; }
  // Virtual time still passes for the program's timed waits.
  void wait_gone(int max_wait_ms) override {
    uint8_t buf[1];
    read_input(buf, 0, max_wait_ms, false);
  }

 private:
  struct Step {
    enum Kind { kBytes, kCall, kResize } kind;
    std::string bytes;
    std::function<void()> fn;
    int64_t after_ms = 0;
    bool need_idle = true;
    int rows = 0, cols = 0;
  };
  std::deque<Step> steps_;
  int64_t now_ = 0;
  int64_t last_step_ = 0;
  int rows_, cols_;
  bool colour_;
  bool started_ = false;
  bool resized_ = false;
  int starts_ = 0, stops_ = 0, bells_ = 0;
  std::string output_;
  std::vector<KeyForm> forms_;
  int64_t esc_wait_ = KeyDecoder::kDefaultEscWaitMs;
};
