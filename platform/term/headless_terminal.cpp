/*
 * Replays a queued script of input as if it came from a terminal, moving a virtual clock instead
 * of sleeping. The scheduling calls append to steps_, and read_input takes steps off the front
 * once the caller's idle state and time limit allow it. A resize step updates the stored size and
 * raises a flag that take_resized clears; output only accumulates.
 */
#include "platform/term/headless_terminal.h"

#include <algorithm>
#include <cstring>
#include <utility>

HeadlessTerminal::HeadlessTerminal(int rows, int cols, bool colour)
    : rows_(rows), cols_(cols), colour_(colour) {}

void HeadlessTerminal::type(std::string bytes, int64_t after_ms) {
  Step s{};
  s.kind = Step::kBytes;
  s.bytes = std::move(bytes);
  s.after_ms = after_ms;
  steps_.push_back(std::move(s));
}

void HeadlessTerminal::type_ahead(std::string bytes, int64_t after_ms) {
  Step s{};
  s.kind = Step::kBytes;
  s.bytes = std::move(bytes);
  s.after_ms = after_ms;
  s.need_idle = false;
  steps_.push_back(std::move(s));
}

void HeadlessTerminal::when_idle(std::function<void()> fn, int64_t after_ms) {
  Step s{};
  s.kind = Step::kCall;
  s.fn = std::move(fn);
  s.after_ms = after_ms;
  steps_.push_back(std::move(s));
}

void HeadlessTerminal::resize(int rows, int cols, int64_t after_ms) {
  Step s{};
  s.kind = Step::kResize;
  s.rows = rows;
  s.cols = cols;
  s.after_ms = after_ms;
  steps_.push_back(std::move(s));
}

bool HeadlessTerminal::start() {
  // Repeated calls without a stop between them count once, so starts_ and stops_ record changes of
  // state.
  if (!started_) {
    started_ = true;
    ++starts_;
  }
  return true;
}

void HeadlessTerminal::stop() {
  if (started_) {
    started_ = false;
    ++stops_;
  }
}

int HeadlessTerminal::read_input(uint8_t* buf, size_t cap, int timeout_ms, bool program_idle) {
  // A negative timeout waits without limit: the clock jumps to the next step.
  const bool unlimited = timeout_ms < 0;
  const int64_t limit = now_ + (unlimited ? 0 : timeout_ms);
  for (;;) {
    if (steps_.empty()) {
      // End of input is reported only to an idle caller; any other just sees its timeout pass.
      if (program_idle) return -1;
      if (!unlimited) now_ = std::max(now_, limit);
      return 0;
    }
    const Step& next = steps_.front();
    if (next.need_idle && !program_idle) {
      if (!unlimited) now_ = std::max(now_, limit);
      return 0;
    }
    // The delay runs from the previous step, not from this call: last step at 100, delay 50 and
    // clock 120 give 150. A timeout of 20 then stops the clock at 140 and leaves the step queued.
    int64_t due = std::max(now_, last_step_ + next.after_ms);
    if (!unlimited && due > limit) {
      now_ = std::max(now_, limit);
      return 0;
    }
    now_ = due;
    last_step_ = now_;
    // Taken off the queue before it runs, since fn may itself append steps.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    switch (step.kind) {
      case Step::kCall:
        if (step.fn) step.fn();
        continue;
      case Step::kResize:
        rows_ = step.rows;
        cols_ = step.cols;
        resized_ = true;
        return 0;  // as SIGWINCH interrupts a wait
      case Step::kBytes:
        break;
    }
    if (step.bytes.empty()) continue;
    size_t n = std::min(cap, step.bytes.size());
    std::copy_n(step.bytes.data(), n, buf);
    if (n < step.bytes.size()) {
      // The rest follows at once, like bytes still in the tty buffer.
      Step rest{};
      rest.kind = Step::kBytes;
      rest.bytes = step.bytes.substr(n);
      rest.need_idle = false;
      steps_.push_front(std::move(rest));
    }
    return static_cast<int>(n);
  }
}

void HeadlessTerminal::write_output(std::string_view bytes) {
  output_.append(bytes);
}

bool HeadlessTerminal::take_resized() {
  return std::exchange(resized_, false);
}
