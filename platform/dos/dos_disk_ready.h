#pragma once

// BIOS disk verify (INT 13h 04h, one sector of track 0) of a floppy drive,
// 0 for A: and 1 for B:. A floppy here is a host folder: it is ready while
// the folder given for its letter is still there, is the same folder, and
// can be read. 0 when ready; 80h (not ready, as the BIOS's time-out) when
// the letter has no drive or its folder cannot be read.
constexpr int kBiosDiskNotReady = 0x80;
int Dos_VerifyDisk(int bios_drive);
