#pragma once

// Makes the engine's device "LPT1".."LPT9", "PRN" or a DOS file the DOS
// layer's printer, so LPT ports reach their DOS_LPTn targets.
void PRN_Use_Dos_Printers();
