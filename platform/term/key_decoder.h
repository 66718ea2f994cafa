#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/term/pc_key.h"

// Turns terminal input bytes into PC keys. A pure function of bytes and time:
// no I/O, no clock of its own.
class KeyDecoder {
 public:
  // How long a lone Esc waits for the rest of a sequence.
  static constexpr int64_t kEscWaitMs = 25;

  // Bytes that arrived at now_ms; finished keys are appended to out.
  void feed(const uint8_t* data, size_t n, int64_t now_ms, std::vector<PcKey>& out);
  // Finishes a pending Esc (or partial sequence) whose wait has run out.
  void tick(int64_t now_ms, std::vector<PcKey>& out);
  // Time at which tick() must be called, or -1 when nothing is pending.
  int64_t deadline() const;
  void reset();

 private:
  std::vector<uint8_t> pending_;
  int64_t pending_since_ = 0;
};
