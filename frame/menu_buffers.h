#pragma once

// The container path and the two password buffers, allocated just before the
// main menu runs. The password buffers are guarded memory that is wiped when
// released and kept out of core dumps. False when any allocation fails.
bool Menu_Buffers_Alloc();
void Menu_Buffers_Release();
