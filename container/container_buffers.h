#pragma once
// The container's path and the two password buffers: allocated by the program
// before any container is opened, released at its end. The two password buffers
// are guarded secret memory (platform/secret/secret_buffer.h).
#include "platform/user_io/user_io.h"  // kPassSize

inline char* Container_Path = nullptr;
inline char* CFS_Pass_Buffer = nullptr;
inline char* Pass_Block_Buffer = nullptr;
