#pragma once
// Program-wide settings and buffers of cofferlok. The one header every
// subsystem may include; each value is owned by the part that sets it.
#include <csignal>
#include <cstdint>

#include "kit/window.h"

constexpr int kPathSize = 260;
constexpr int kPassSize = 33;

// Display and attributes (set at start-up).
inline int16_t Is_Color = 1;
inline uint16_t Attr_Table[40] = {};
// Published slots: the nine tree and file-list attributes (entries 10..18)
// and the five menu attributes (entries 0, 4, 3, 2, 29) for menus built at run time.
inline uint16_t Tree_Attrs[9] = {};
inline uint16_t Menu_Attrs[5] = {};

// Where the program and its data files live.
inline char Prog_Dir[kPathSize] = {};
inline char Prog_Name[512] = {};
inline char Screen_File[kPathSize] = {};
inline char Help_File[kPathSize] = {};
// The copy of Help_File that F1 uses.
inline char Help_Name_Buffer[kPathSize] = "iphelp.hlp";

// File-list format: 4 = names in four columns, 2 = name, size and date.
inline int16_t List_Columns = 4;

// The directory every operation returns to, and the one last changed to.
inline char Home_Path[kPathSize] = {};
inline char Cur_Path[kPathSize] = {};

// Allocated just before the main menu runs, released after it. The two
// password buffers are guarded secret memory (see container/secret_buffer.h).
inline char* Container_Path = nullptr;
inline char* CFS_Pass_Buffer = nullptr;
inline char* Pass_Block_Buffer = nullptr;

inline int16_t Quit_Confirmed = 0;

// Abort state: Break_Flag is set from a signal handler and never cleared.
inline volatile sig_atomic_t Break_Flag = 0;
inline int16_t Break_Installed = 0;
inline int16_t User_Abort = 1;

// Name of the help topic that F1 shows.
inline const char* Help_Topic = "MenuHelp";
// Help topics of the input panels and of the directory tree window.
inline const char* Panel_Help_Topic = "inputscreen";
inline const char* Multi_Panel_Help_Topic = "inputscreen";
inline const char* Display_Panel_Help_Topic = "inputscreen";
inline const char* Tree_Help_Topic = "dirtree";

// Screen locations: the general one (main menu, splash, drive menu) and the
// one for backdrop copies behind pull-downs.
inline Win_Loc Main_Loc;
inline Win_Loc Backdrop_Loc;
// Frame without a border, and the frame shared by the pull-down menus.
inline Win_Border No_Border;
inline Win_Border Pulldown_Border{kBorderSingle, 0x1D, "", "", 0x1D, 0x1D};

// Shared windows: copies of screens 7, 2, 4 and 3 (tree and file lists),
// screen 8 (frame behind the drive menu), screen 0 (printer menus) and a slot
// paired with it.
inline Window Tree_Windows[4] = {};
inline Window Drive_Frame_Window = nullptr;
inline Window Printer_Frame_Window = nullptr;
inline Window Printer_Frame_Window2 = nullptr;
