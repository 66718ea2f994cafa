#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The status byte of a CUPS queue from its IPP printer-state (3 idle,
// 4 processing, 5 stopped), printer-state-reasons and
// printer-is-accepting-jobs. Out of paper wins over off line, off line over
// any other problem. Other reasons of severity "report" or "warning", and
// CUPS's own notes without a severity, leave the printer ready.
uint8_t Lpt_CupsStateByte(int state, const std::vector<std::string>& reasons, bool accepting);
