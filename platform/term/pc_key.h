#pragma once
#include <cstdint>

// A key as the PC keyboard BIOS reports it: ASCII character and scan code.
// Extended keys (arrows, function keys) have character 00h (or E0h for the grey pad).
struct PcKey {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool operator==(const PcKey&) const = default;
};

// Enter on the main keyboard or the keypad.
constexpr bool Is_Enter(uint8_t ch, uint8_t scan) {
  return ch == 0x0D && (scan == 0x1C || scan == 0xE0);
}
// An extended key of either cursor pad (character 00h, or E0h for the grey pad).
constexpr bool Is_Extended(uint8_t ch) {
  return ch == 0x00 || ch == 0xE0;
}

namespace pckey {
constexpr PcKey kEsc{0x1B, 0x01};
constexpr PcKey kEnter{0x0D, 0x1C};
constexpr PcKey kPadEnter{0x0D, 0xE0};
constexpr PcKey kBackspace{0x08, 0x0E};
constexpr PcKey kCtrlH{0x08, 0x23};
constexpr PcKey kTab{0x09, 0x0F};
constexpr PcKey kShiftTab{0x00, 0x0F};
constexpr PcKey kCtrlC{0x03, 0x2E};
constexpr PcKey kUp{0x00, 0x48};
constexpr PcKey kDown{0x00, 0x50};
constexpr PcKey kLeft{0x00, 0x4B};
constexpr PcKey kRight{0x00, 0x4D};
constexpr PcKey kHome{0x00, 0x47};
constexpr PcKey kEnd{0x00, 0x4F};
constexpr PcKey kPgUp{0x00, 0x49};
constexpr PcKey kPgDn{0x00, 0x51};
constexpr PcKey kIns{0x00, 0x52};
constexpr PcKey kDel{0x00, 0x53};
constexpr PcKey kCtrlLeft{0x00, 0x73};
constexpr PcKey kCtrlRight{0x00, 0x74};
constexpr PcKey kCtrlEnd{0x00, 0x75};
constexpr PcKey kCtrlPgDn{0x00, 0x76};
constexpr PcKey kCtrlHome{0x00, 0x77};
constexpr PcKey kCtrlPgUp{0x00, 0x84};
constexpr PcKey kF1{0x00, 0x3B};
constexpr PcKey kF2{0x00, 0x3C};
constexpr PcKey kF10{0x00, 0x44};
constexpr PcKey kCtrlF10{0x00, 0x67};
constexpr PcKey kAltI{0x00, 0x17};
constexpr PcKey kAltR{0x00, 0x13};
constexpr PcKey kAltX{0x00, 0x2D};
}  // namespace pckey
