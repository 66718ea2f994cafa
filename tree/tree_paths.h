#pragma once
// The directory every operation returns to, and the one last changed to.
#include "platform/dos/dos_path.h"

inline char Home_Path[kPathSize] = {};
inline char Cur_Path[kPathSize] = {};
