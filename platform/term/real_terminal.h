#pragma once
#include "platform/term/terminal.h"

// The process's controlling terminal (standard input and output).
class RealTerminal : public Terminal {
 public:
  RealTerminal();
  ~RealTerminal() override;
  bool start() override;
  void stop() override;
  int read_input(uint8_t* buf, size_t cap, int timeout_ms, bool program_idle) override;
  void write_output(std::string_view bytes) override;
  void bell() override;
  int rows() override;
  int cols() override;
  bool has_colour() override;
  int64_t now_ms() override;
  time_t calendar_time() override;
  bool take_resized() override;
};

// Restores the tty from a signal handler or atexit: async-signal-safe.
void RealTerminal_EmergencyRestore();
