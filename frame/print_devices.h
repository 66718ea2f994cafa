#pragma once

// The print engine's devices become the DOS layer's printers (LPTn as
// DOS_LPTn says, PRN, or a DOS file), and printer setup works on the engine
// and the ports' status. Called once before anything prints.
void Print_Use_Dos_Printers();
