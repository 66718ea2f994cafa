#pragma once
#include <cstdint>

// What a printer port's status byte (INT 17h, function 2) means to setup.

constexpr int PRN_STATUS_READY = -1;
constexpr int PRN_GROUP_OFF_LINE = 5;
constexpr int PRN_GROUP_NO_PAPER = 6;
constexpr int PRN_GROUP_NOT_CONNECTED = 7;
constexpr int PRN_GROUP_PROBLEM = 9;

// PRN_STATUS_READY, or the message group that explains the status.
int PRN_Status_Group(uint8_t status);

// BIOS printer number (0..8) of a definition's Device: "lpt" in any case
// and a digit 1..9 as its fourth character. -1 for anything else, which can
// never be checked and so never becomes ready.
int PRN_Device_Printer(const char* device);
