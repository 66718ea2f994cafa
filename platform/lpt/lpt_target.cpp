/*
 * Turns a port number into an output target by reading its environment variable and parsing the
 * value by prefix. A value that is refused leaves the target at its default, kNone.
 */
#include "platform/lpt/lpt_target.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// CUPS takes up to 127 printable characters; these would change the URI
// the name is put into.
bool QueueNameOk(const std::string& name) {
  if (name.size() > 127) return false;
  // Unsigned, so bytes from 0x80 up fail the range test; a zero byte fails it too, before strchr
  // could match its own terminator.
  for (unsigned char c : name)
    if (c <= ' ' || c >= 0x7f || std::strchr("/\\#?\"'%", c)) return false;
  return true;
}

}  // namespace

Lpt_Target Lpt_ParseTarget(const char* value) {
  Lpt_Target t;
  if (!value) return t;
  std::string v = value;
  if (v.rfind("cups:", 0) == 0) {
    std::string queue = v.substr(5);
    if (!QueueNameOk(queue)) return t;
    t.kind = Lpt_Target::Kind::kCups;
    t.name = queue;
  } else if (v.rfind("file:", 0) == 0) {
    std::string path = v.substr(5);
    if (path.empty() || path[0] != '/') return t;
    t.kind = Lpt_Target::Kind::kFile;
    t.name = path;
  } else if (!v.empty() && v[0] == '/') {
    t.kind = Lpt_Target::Kind::kDevice;
    t.name = v;
  }
  return t;
}

Lpt_Target Lpt_PortTarget(int port) {
  if (port < 1 || port > 9) return {};
  std::string var = "DOS_LPT" + std::to_string(port);
  const char* value = std::getenv(var.c_str());
  // Only an unset variable gets the default: DOS_LPT1 set to an empty value is not null and parses
  // to kNone.
  if (!value && port == 1) value = "cups:";
  return Lpt_ParseTarget(value);
}
