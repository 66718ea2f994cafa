#pragma once

// The print engine's devices become the DOS layer's printers (LPTn as
// DOS_LPTn says, PRN, or a DOS file). Called once before anything prints.
void Print_Use_Dos_Printers();
