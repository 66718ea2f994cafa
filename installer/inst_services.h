#pragma once
#include <functional>
#include <string>

#include "install/unpack.h"

// What the screens need from the installer's logic: the flow calls these and
// tests hand in fakes.

struct Inst_UnpackResult {
  int code = 0;  // 0, the archiver's exit code, or -4..-1
  Inst_LoadError reason = Inst_LoadError::kNone;
};

struct Inst_Services {
  // The target the form proposes; drive_ready tells a ready drive quietly.
  std::function<std::string(const std::function<bool(char letter)>& drive_ready)> default_target;
  // Unpacks the next archive of the distribution; reads and sets *disk2_pending.
  std::function<Inst_UnpackResult(const std::string& source, const std::string& target,
                                  bool* disk2_pending)>
      unpack;
  // 0 edited, 1 created new, 2 failed.
  std::function<int(const std::string& target)> edit_autoexec;
};
