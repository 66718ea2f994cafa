#pragma once

// The emulated machine back as at power-on, from the BIOS (keyboard queue,
// video memory, console, key decoding) up to the window kit (nothing on
// display). The attached terminal stays.
void Machine_Reset();
