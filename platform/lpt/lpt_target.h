#pragma once
#include <string>

// Where a printer port's output goes, as DOS_LPTn sets it on the host:
// "cups:QUEUE", "cups:" (CUPS's default destination), "file:PATH" or the
// absolute path of a device such as /dev/usb/lp0.
struct Lpt_Target {
  enum class Kind { kNone, kCups, kFile, kDevice };
  Kind kind = Kind::kNone;
  std::string name;  // queue (empty: the default destination) or host path
};

// kNone for anything else: an empty value, a relative path, a queue name
// that could not stand in a printer URI.
Lpt_Target Lpt_ParseTarget(const char* value);
// LPTn (1..9) from DOS_LPTn; an unset LPT1 is CUPS's default destination,
// an unset LPT2..LPT9 goes nowhere.
Lpt_Target Lpt_PortTarget(int port);
