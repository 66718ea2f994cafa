#include "platform/term/terminfo.h"

// ncurses' terminfo names (bell, lines, colors...) are macros: this file
// includes nothing else of ours that could meet them.
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <string>

namespace {

struct CapKey {
  const char* cap;
  PcKey key;
};

// Key capabilities and the PC keys they stand for.
constexpr CapKey kCapKeys[] = {
    {"kcuu1", pckey::kUp},       {"kcud1", pckey::kDown},     {"kcub1", pckey::kLeft},
    {"kcuf1", pckey::kRight},    {"khome", pckey::kHome},     {"kend", pckey::kEnd},
    {"kll", pckey::kEnd},        {"kpp", pckey::kPgUp},       {"knp", pckey::kPgDn},
    {"kich1", pckey::kIns},      {"kdch1", pckey::kDel},      {"kf1", pckey::kF1},
    {"kf2", pckey::kF2},         {"kf3", PcKey{0x00, 0x3D}},  {"kf4", PcKey{0x00, 0x3E}},
    {"kf5", PcKey{0x00, 0x3F}},  {"kf6", PcKey{0x00, 0x40}},  {"kf7", PcKey{0x00, 0x41}},
    {"kf8", PcKey{0x00, 0x42}},  {"kf9", PcKey{0x00, 0x43}},  {"kf10", pckey::kF10},
    {"kf11", PcKey{0x00, 0x85}}, {"kf12", PcKey{0x00, 0x86}}, {"kcbt", pckey::kShiftTab},
    {"kent", pckey::kPadEnter},
};

// A form a terminal cannot send for a key alone: a printable character, or
// a control code that is a key of its own (Tab, Enter, Esc).
bool Usable(const std::string& s) {
  if (s.empty()) return false;
  unsigned char b = static_cast<unsigned char>(s[0]);
  if (b >= 0x20 && b <= 0x7E) return false;
  if (s.size() == 1 && (b == '\t' || b == '\r' || b == '\n' || b == 0x1B)) return false;
  return true;
}

}  // namespace

TerminfoInfo Terminfo_Read(const char* term) {
  TerminfoInfo info;
  if (!term || !*term) return info;
  TERMINAL* before = cur_term;
  int err = 0;
  if (setupterm(term, STDOUT_FILENO, &err) != OK) {
    set_curterm(before);
    return info;
  }
  info.found = true;
  int n = tigetnum("colors");
  info.colours = n > 0 ? n : 0;
  for (const CapKey& c : kCapKeys) {
    char* s = tigetstr(c.cap);
    if (!s || s == reinterpret_cast<char*>(-1)) continue;
    std::string bytes(s);
    if (Usable(bytes)) info.keys.push_back(KeyForm{bytes, c.key});
  }
  TERMINAL* mine = set_curterm(before);
  if (mine && mine != before) del_curterm(mine);
  return info;
}
