#pragma once
// Values of the program's shell: where the program and its data files live,
// the quit answer and the printer menus' frame.
#include <cstdint>

#include "kit/window.h"
#include "platform/dos/dos_path.h"

inline char Prog_Dir[kPathSize] = {};
inline char Prog_Name[512] = {};
inline char Screen_File[kPathSize] = {};
inline char Help_File[kPathSize] = {};

inline int16_t Quit_Confirmed = 0;

// Screen 0 (frame of the printer menus) and a slot paired with it.
inline Window Printer_Frame_Window = nullptr;
inline Window Printer_Frame_Window2 = nullptr;
