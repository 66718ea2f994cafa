#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/lpt/lpt_target.h"

// Output to a printer port's target. Writes are buffered; Flush sends them
// on. Close ends the output: the CUPS job is finished with the bytes so far
// (also when the print was given up), the file or device closed. The
// destructor closes what was not closed.
class Lpt_Out {
 public:
  virtual ~Lpt_Out() = default;
  virtual bool Write(const void* data, size_t n) = 0;
  virtual bool Flush() = 0;
  virtual bool Close() = 0;
};

struct Lpt_Options {
  // A CUPS job ends after this long without output; the next write starts
  // another, so a program that keeps the port open holds no job for long.
  int idle_ms = 5000;
  std::string title;  // the job's name; empty: the program's name
};

// nullptr when the target cannot be reached: no target, a file or device
// that cannot be opened for writing, an unreachable CUPS server, an
// unknown queue or no default destination.
std::unique_ptr<Lpt_Out> Lpt_Open(const Lpt_Target& target, const Lpt_Options& options = {});

// The printer status byte of BIOS interrupt 17h.
constexpr uint8_t kLptReady = 0x90;         // not busy, selected
constexpr uint8_t kLptOffLine = 0x18;       // selected, I/O error
constexpr uint8_t kLptOutOfPaper = 0x38;    // paper out, selected, I/O error
constexpr uint8_t kLptNotConnected = 0xC8;  // not busy, acknowledge, I/O error
constexpr uint8_t kLptProblem = 0x80;       // not busy, nothing selected
uint8_t Lpt_Status(const Lpt_Target& target);
