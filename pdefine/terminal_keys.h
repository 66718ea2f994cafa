#pragma once
#include <deque>
#include <functional>

#include "pdefine/console.h"

// Reads the next byte within timeout_ms (-1 waits for ever); -1 when none.
using Pd_ByteReader = std::function<int(int timeout_ms)>;

// How long a lone Esc waits for the rest of a terminal key sequence unless
// ESCDELAY says otherwise: long enough for keys typed over ssh.
constexpr int PD_ESC_WAIT_MS = 100;

// Terminal bytes to the keys a PC console gives: DEL is Backspace (8),
// keypad Enter (ESC O M) is Enter, other cursor and function key sequences
// become 0, a key no question takes. A lone Esc is Esc. Bytes read ahead
// that belong to the next key go to pending.
int Pd_FoldTerminalKey(const Pd_ByteReader& read, std::deque<int>* pending,
                       int esc_wait_ms = PD_ESC_WAIT_MS);

// Keys from a file descriptor. A terminal in raw mode is folded as above;
// a pipe or file gives its bytes as they are. A break signal (SIGINT) while
// waiting reads as Ctrl-C.
class Pd_FdKeys : public Pd_KeySource {
 public:
  // esc_wait_ms: ESCDELAY's value, or the default when it is unset.
  Pd_FdKeys(int fd, bool terminal);
  int Next() override;

 private:
  int ReadByte(int timeout_ms);
  int fd_;
  bool terminal_;
  int esc_wait_ms_;
  std::deque<int> pending_;
};

// Standard output, flushed whenever a key is awaited.
class Pd_StdOutput : public Pd_Output {
 public:
  void Write(std::string_view bytes) override;
  void Flush() override;
};
