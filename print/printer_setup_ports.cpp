/*
 * Binds the setup seam to the real engine and BIOS status.
 */
#include "print/printer_setup_ports.h"

#include "platform/bios/printer_status.h"
#include "print/print_engine.h"

PRN_Setup_Ports PRN_Real_Ports() {
  return PRN_Setup_Ports{PRN_Open, PRN_Close, PRN_Reset, Bios_Printer_Status};
}
