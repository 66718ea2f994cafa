// Every terminal type installed on the machine: the key strings its terminfo
// entry declares decode to the PC keys they stand for.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/term/key_decoder.h"
#include "platform/term/terminfo.h"

// After our headers: ncurses' capability macros would clash with them.
#include <curses.h>
#include <term.h>

namespace {

const struct {
  const char* cap;
  PcKey key;
} kExpected[] = {
    {"kcuu1", {0x00, 0x48}}, {"kcud1", {0x00, 0x50}}, {"kcub1", {0x00, 0x4B}},
    {"kcuf1", {0x00, 0x4D}}, {"khome", {0x00, 0x47}}, {"kend", {0x00, 0x4F}},
    {"kpp", {0x00, 0x49}},   {"knp", {0x00, 0x51}},   {"kich1", {0x00, 0x52}},
    {"kdch1", {0x00, 0x53}}, {"kf1", {0x00, 0x3B}},   {"kf2", {0x00, 0x3C}},
    {"kf3", {0x00, 0x3D}},   {"kf4", {0x00, 0x3E}},   {"kf5", {0x00, 0x3F}},
    {"kf6", {0x00, 0x40}},   {"kf7", {0x00, 0x41}},   {"kf8", {0x00, 0x42}},
    {"kf9", {0x00, 0x43}},   {"kf10", {0x00, 0x44}},  {"kf11", {0x00, 0x85}},
    {"kf12", {0x00, 0x86}},  {"kcbt", {0x00, 0x0F}},  {"kent", {0x0D, 0xE0}},
};

std::set<std::string> InstalledTypes() {
  std::set<std::string> names;
  for (const char* dir : {"/usr/share/terminfo", "/lib/terminfo"}) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file() || it->is_symlink()) names.insert(it->path().filename().string());
    }
  }
  return names;
}

std::string Hex(const std::string& s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out;
}

TEST(TerminfoKeys, EveryInstalledTypeDecodesItsKeys) {
  std::set<std::string> types = InstalledTypes();
  ASSERT_FALSE(types.empty()) << "no terminfo database on this machine";
  int checked = 0;
  for (const std::string& type : types) {
    TerminfoInfo info = Terminfo_Read(type.c_str());
    ASSERT_TRUE(info.found) << type;
    KeyDecoder decoder(KeyDecoder::kDefaultEscWaitMs, info.keys);
    // The strings straight from the entry, as the terminal sends them.
    int err = 0;
    ASSERT_EQ(setupterm(type.c_str(), 1, &err), OK) << type;
    for (const auto& e : kExpected) {
      char* s = tigetstr(e.cap);
      if (!s || s == reinterpret_cast<char*>(-1) || !*s) continue;
      std::string bytes(s);
      std::vector<PcKey> keys;
      decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0, keys);
      decoder.tick(1000, keys);
      ASSERT_EQ(keys.size(), 1u) << type << " " << e.cap << " = " << Hex(bytes);
      EXPECT_EQ(keys[0], e.key) << type << " " << e.cap << " = " << Hex(bytes) << " gives "
                                << int{keys[0].ch} << ":" << int{keys[0].scan};
      ++checked;
    }
    del_curterm(set_curterm(nullptr));
  }
  EXPECT_GT(checked, 0);
}

// The terminal's own forms come first; the built-in forms still serve the
// rest, and a type without an entry keeps the built-in table alone.
TEST(TerminfoKeys, OwnFormsComeBeforeBuiltInOnes) {
  TerminfoInfo cons25 = Terminfo_Read("cons25");
  ASSERT_TRUE(cons25.found);
  KeyDecoder d(KeyDecoder::kDefaultEscWaitMs, cons25.keys);
  std::vector<PcKey> keys;
  const std::string bytes = "\x1b[M\x1b[1;5D\x1bOP";  // F1 there; Ctrl-Left, F1 of xterm
  d.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0, keys);
  d.tick(1000, keys);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], pckey::kF1);
  EXPECT_EQ(keys[1], pckey::kCtrlLeft);
  EXPECT_EQ(keys[2], pckey::kF1);

  TerminfoInfo none = Terminfo_Read("no-such-terminal-type");
  EXPECT_FALSE(none.found);
  EXPECT_TRUE(none.keys.empty());
}

// A form that is the start of a longer one waits for the rest, and is its
// own key once the wait is over.
TEST(TerminfoKeys, ShorterFormWaitsForALongerOne) {
  KeyDecoder d(100, {{"\x1b[9", pckey::kDel}, {"\x1b[99z", pckey::kF2}});
  std::vector<PcKey> keys;
  d.feed(reinterpret_cast<const uint8_t*>("\x1b[9"), 3, 0, keys);
  EXPECT_TRUE(keys.empty());
  d.feed(reinterpret_cast<const uint8_t*>("9z"), 2, 50, keys);
  d.feed(reinterpret_cast<const uint8_t*>("\x1b[9"), 3, 60, keys);
  d.tick(160, keys);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], pckey::kF2);
  EXPECT_EQ(keys[1], pckey::kDel);
}

}  // namespace
