/*
 * Resets the BIOS layer first, then the window kit above it.
 */
#include "kit/machine.h"

#include "kit/window.h"
#include "platform/bios/bios.h"

void Machine_Reset() {
  Bios_Reset();
  Kit_Reset();
}
