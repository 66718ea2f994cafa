#pragma once
#include "forms/form.h"

// 1 when the drive of this letter is ready. A: and B: are tried four times
// (their host folder must exist and be readable), then msg (may be null)
// says to check the floppy drive; other letters are asked for their free
// space, and msg says when the drive is not valid. Not a letter: 0, silently.
int Inst_Check_Drive(char letter, Form_MsgLine* msg);
