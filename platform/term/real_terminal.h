#pragma once
#include "platform/term/terminal.h"
#include "platform/term/terminfo.h"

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
  std::vector<KeyForm> key_forms() override { return terminfo_.keys; }
  int64_t esc_wait_ms() override { return esc_wait_; }

 private:
  TerminfoInfo terminfo_;
  int64_t esc_wait_;
};

// Colour by the environment and the terminal's description: NO_COLOR (set at
// all), no TERM or TERM=dumb, or an entry with fewer than 8 colours turn
// it off; a type without an entry keeps colour.
bool Terminal_WantsColour(const char* no_color, const char* term, const TerminfoInfo& info);

// Restores the tty from a signal handler or atexit: async-signal-safe.
void RealTerminal_EmergencyRestore();
// Bracketed paste on (taking the screen) and off (giving it back).
constexpr char kPasteModeOn[] = "\x1b[?2004h";
constexpr char kPasteModeOff[] = "\x1b[?2004l";
