#pragma once
#include <functional>
#include <string>

#include "pdefine/console.h"
#include "platform/term/program_exit.h"

// A console fed from a key script, collecting what the dialogue prints.
class ScriptKeys : public Pd_KeySource {
 public:
  explicit ScriptKeys(std::string script) : script_(std::move(script)) {}
  int Next() override {
    if (at_ >= script_.size()) return -1;
    return static_cast<unsigned char>(script_[at_++]);
  }
  size_t Unread() const { return script_.size() - at_; }

 private:
  std::string script_;
  size_t at_ = 0;
};

class StringOutput : public Pd_Output {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

struct ScriptConsole {
  explicit ScriptConsole(std::string script) : keys(std::move(script)) {}
  ScriptKeys keys;
  StringOutput out;
  Pd_Console console{&keys, &out};
};

// Runs one input helper; returns the exit status when it ended the program, -1 otherwise.
inline int Catching(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramExit& e) {
    return e.code;
  }
  return -1;
}

// Screen control as an ANSI driver reads it; rows and columns from 0.
inline std::string At(int row, int col) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\033[%02d;%02dH", row + 1, col + 1);
  return buf;
}
inline std::string ClearRow(int row) {
  return At(row, 0) + "\033[K";
}
inline const std::string kCls = "\033[2J";
