/*
 * Turns a status byte and a device name into setup's numbers. The status is matched as a whole
 * byte, not bit by bit, so an unlisted combination becomes PRN_GROUP_PROBLEM.
 */
#include "print/printer_status_map.h"

#include <cctype>

int PRN_Status_Group(uint8_t status) {
  switch (status) {
    case 0x10:
    case 0x90:
      return PRN_STATUS_READY;
    case 0x08:
    case 0x18:
      return PRN_GROUP_OFF_LINE;
    case 0x38:
    case 0xB0:
      return PRN_GROUP_NO_PAPER;
    case 0xB8:
    case 0xC0:
    case 0xC8:
    case 0xD8:
    case 0xF0:
      return PRN_GROUP_NOT_CONNECTED;
    default:
      return PRN_GROUP_PROBLEM;
  }
}

int PRN_Device_Printer(const char* device) {
  if (!device) return -1;
  const char* lpt = "lpt";
  for (int i = 0; i < 3; ++i)
    if (std::tolower(static_cast<unsigned char>(device[i])) != lpt[i]) return -1;
  // "LPT2:" gives 1; what follows the digit is not looked at.
  if (device[3] < '1' || device[3] > '9') return -1;
  return device[3] - '1';
}
