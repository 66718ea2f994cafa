#pragma once
#include <cstdint>

// What setup needs from the print engine and the printer ports, behind one
// seam so that tests can plug in a fake engine and port. An entry left null
// acts as a printer that cannot be had.
struct PRN_Setup_Ports {
  int (*open)(const char* dir, const char* base) = nullptr;  // 0 or -1
  void (*close)() = nullptr;
  void (*reset)() = nullptr;
  uint8_t (*status)(int printer) = nullptr;  // BIOS printer 0..8
};

// The print engine and the BIOS printer status.
PRN_Setup_Ports PRN_Real_Ports();

inline PRN_Setup_Ports PRN_Ports = PRN_Real_Ports();
