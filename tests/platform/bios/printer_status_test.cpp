// BIOS printer numbers 0..8 are LPT1..LPT9.
#include "platform/bios/printer_status.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(PrinterStatus, NumbersAreThePorts) {
  // All nine variables are cleared first, so the caller's environment cannot matter. Number n
  // reads DOS_LPT(n+1): 1 finds /dev/null, while 8 finds a path that cannot be opened.
  for (int n = 1; n <= 9; ++n) unsetenv(("DOS_LPT" + std::to_string(n)).c_str());
  setenv("DOS_LPT2", "/dev/null", 1);
  setenv("DOS_LPT9", "/nonexistent/device", 1);
  EXPECT_EQ(Bios_Printer_Status(1), 0x90);
  EXPECT_EQ(Bios_Printer_Status(8), 0xC8);
  EXPECT_EQ(Bios_Printer_Status(2), 0xC8);  // LPT3 set to nothing
  EXPECT_EQ(Bios_Printer_Status(-1), 0xC8);
  EXPECT_EQ(Bios_Printer_Status(9), 0xC8);
}

}  // namespace
