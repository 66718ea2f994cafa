#pragma once
#include <cstdint>

// BIOS INT 17h function 2 for printer 0..8 (LPT1..LPT9): the status byte of
// the port's target (platform/lpt/lpt_port.h). A number outside that range
// answers not connected.
uint8_t Bios_Printer_Status(int printer);
