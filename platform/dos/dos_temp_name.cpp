#include "platform/dos/dos_temp_name.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

constexpr const char kPrefix[] = ".dos-";
constexpr const char kSuffix[] = ".tmp";

uint64_t Fnv1a(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The first line of the first of these files that has one; "" for none.
std::string FirstLine(std::initializer_list<const char*> paths) {
  for (const char* path : paths) {
    std::ifstream in(path);
    std::string line;
    if (in && std::getline(in, line) && !line.empty()) return line;
  }
  return "";
}

// The machine id with the host name: a cloned system that kept its id but
// not its name is still another machine.
uint64_t MachineTag() {
  static const uint64_t tag = [] {
    std::string id = FirstLine({"/etc/machine-id", "/var/lib/dbus/machine-id"});
    if (id.empty()) return uint64_t{0};
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    uint64_t h = Fnv1a(id + "\n" + host);
    return h ? h : 1;
  }();
  return tag;
}

uint64_t BootTag() {
  static const uint64_t tag = [] {
    std::string id = FirstLine({"/proc/sys/kernel/random/boot_id"});
    if (id.empty()) return uint64_t{0};
    uint64_t h = Fnv1a(id);
    return h ? h : 1;
  }();
  return tag;
}

uint64_t PidNamespace() {
  struct stat st;
  return stat("/proc/self/ns/pid", &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

// Start time of a process in clock ticks after boot (field 22 of its
// stat); false when it cannot be read.
bool StartTime(const std::string& pid, uint64_t* start) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string text;
  if (!in || !std::getline(in, text)) return false;
  size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 22; ++i)
    if (!(fields >> field)) return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(field.c_str(), &end, 10);
  if (errno || !end || *end) return false;
  *start = v;
  return true;
}

std::string Hex(uint64_t v, int width) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), digits[v & 15]);
    v >>= 4;
  } while (v);
  while (static_cast<int>(out.size()) < width) out.insert(out.begin(), '0');
  return out;
}

uint64_t RandomWord() {
  uint64_t v = 0;
  if (getrandom(&v, sizeof v, 0) != sizeof v) {
    static uint64_t counter = 0;
    v = Fnv1a(std::to_string(getpid()) + ":" + std::to_string(++counter));
  }
  return v;
}

// The hex fields between the prefix and the suffix; empty when the name
// has neither form.
std::vector<std::string> Fields(const char* name) {
  std::vector<std::string> fields;
  if (!name) return fields;
  size_t len = std::strlen(name);
  const size_t pre = sizeof kPrefix - 1, suf = sizeof kSuffix - 1;
  if (len <= pre + suf || std::strncmp(name, kPrefix, pre) != 0 ||
      std::strcmp(name + len - suf, kSuffix) != 0)
    return fields;
  std::string body(name + pre, len - pre - suf);
  std::string field;
  for (char c : body) {
    if (c == '-') {
      fields.push_back(field);
      field.clear();
    } else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) {
      field += c;
    } else {
      return {};
    }
  }
  fields.push_back(field);
  auto sized = [&](size_t i, size_t lo, size_t hi) {
    return fields[i].size() >= lo && fields[i].size() <= hi;
  };
  bool old_form = fields.size() == 1 && sized(0, 16, 16);
  bool new_form = fields.size() == 6 && sized(0, 16, 16) && sized(1, 16, 16) && sized(2, 1, 16) &&
                  sized(3, 1, 16) && sized(4, 1, 16) && sized(5, 16, 16);
  if (!old_form && !new_form) fields.clear();
  return fields;
}

uint64_t FromHex(const std::string& s) {
  return std::strtoull(s.c_str(), nullptr, 16);
}

}  // namespace

std::string Dos_TempName() {
  // Worked out once per process (a child made by fork is another maker).
  static std::mutex lock;
  static pid_t named_for = 0;
  static std::string maker;
  std::lock_guard<std::mutex> hold(lock);
  if (named_for != getpid()) {
    named_for = getpid();
    uint64_t start = 0;
    // Without its own start time the name tells no namespace, so its pid
    // is never taken as proof.
    uint64_t ns = StartTime("self", &start) ? PidNamespace() : 0;
    maker = Hex(MachineTag(), 16) + "-" + Hex(BootTag(), 16) + "-" + Hex(ns, 1) + "-" +
            Hex(static_cast<uint64_t>(named_for), 1) + "-" + Hex(start, 1);
  }
  return std::string(kPrefix) + maker + "-" + Hex(RandomWord(), 16) + kSuffix;
}

bool Dos_IsTempName(const char* name) {
  return !Fields(name).empty();
}

bool Dos_TempMakerGone(const char* name) {
  std::vector<std::string> f = Fields(name);
  if (f.size() != 6) return false;  // the old form tells no maker
  uint64_t machine = FromHex(f[0]), boot = FromHex(f[1]);
  // Only a maker of this machine is known at all.
  if (machine == 0 || machine != MachineTag()) return false;
  if (boot != 0 && BootTag() != 0 && boot != BootTag()) return true;  // booted since
  if (boot == 0 || boot != BootTag()) return false;
  uint64_t ns = FromHex(f[2]);
  if (ns == 0 || ns != PidNamespace()) return false;
  uint64_t pid = FromHex(f[3]), start = FromHex(f[4]);
  if (pid == 0 || pid > static_cast<uint64_t>(INT32_MAX)) return false;
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
  uint64_t now = 0;
  // That id belongs to a process started at another time: the maker's id
  // was given out again.
  return StartTime(std::to_string(pid), &now) && now != start;
}
