/*
 * Maps a zero-based BIOS printer number to the one-based port whose target supplies the status.
 */
#include "platform/bios/printer_status.h"

#include "platform/lpt/lpt_port.h"
#include "platform/lpt/lpt_target.h"

uint8_t Bios_Printer_Status(int printer) {
  if (printer < 0 || printer > 8) return kLptNotConnected;
  return Lpt_Status(Lpt_PortTarget(printer + 1));
}
