/*
 * Checks the two pure mappings that setup relies on when it talks to a printer: a status byte to a
 * message group, and a device name to a printer number counted from zero. Both are table driven,
 * and a failure prints the input that caused it.
 */
#include "print/printer_status_map.h"

#include <gtest/gtest.h>

namespace {

// The groups are not ranges of values: 0x90 is ready, while 0x80 below it and 0x98 above it are
// problems.
TEST(PrinterStatus, EachStatusByteGivesItsGroup) {
  struct Case {
    uint8_t status;
    int group;
  } cases[] = {
      {0x10, PRN_STATUS_READY},        {0x90, PRN_STATUS_READY},
      {0x08, PRN_GROUP_OFF_LINE},      {0x18, PRN_GROUP_OFF_LINE},
      {0x38, PRN_GROUP_NO_PAPER},      {0xB0, PRN_GROUP_NO_PAPER},
      {0xB8, PRN_GROUP_NOT_CONNECTED}, {0xC0, PRN_GROUP_NOT_CONNECTED},
      {0xC8, PRN_GROUP_NOT_CONNECTED}, {0xD8, PRN_GROUP_NOT_CONNECTED},
      {0xF0, PRN_GROUP_NOT_CONNECTED}, {0x80, PRN_GROUP_PROBLEM},
      {0x00, PRN_GROUP_PROBLEM},       {0x11, PRN_GROUP_PROBLEM},
      {0xFF, PRN_GROUP_PROBLEM},       {0x98, PRN_GROUP_PROBLEM},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PRN_Status_Group(c.status), c.group) << std::hex << int{c.status};
}

// The number is the digit less one, so "LPT2" gives 1. Case does not matter and text after the
// first digit is ignored: "lpt10" gives 0, like "LPT1". Other names give -1.
TEST(PrinterStatus, OnlyLptWithADigitOneToNineNamesAPrinter) {
  struct Case {
    const char* device;
    int printer;
  } cases[] = {
      {"LPT1", 0}, {"LPT2", 1},  {"lpt9", 8}, {"LpT3:", 2}, {"lpt10", 0}, {"com1", -1},
      {"PRN", -1}, {"lpt0", -1}, {"lpt", -1}, {"lptx", -1}, {"", -1},     {"C:\\OUT.TXT", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(PRN_Device_Printer(c.device), c.printer) << c.device;
}

}  // namespace
