#pragma once

// Takes over both break paths: Ctrl-Break (the break signals) and DOS Ctrl-C.
// Returns 0; ends the program on a second call (255) or when a handler
// cannot be installed (its error number).
int Break_Init();
// Gives the Ctrl-Break vector back.
void Break_Restore();
// For in-process runs of the program: forget an earlier installation.
void Break_ResetForTest();
