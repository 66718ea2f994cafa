#pragma once
// What the user is told when a drive's tree cannot be shown.
#include "tree/dir_tree.h"

// DT_Prepare; when the drive has no tree window afterwards, a notice says
// why and waits for a key. True when the window exists.
bool DT_PrepareOrSay(DT_Drive* drive);
