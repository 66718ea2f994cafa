#pragma once
// Which help F1 shows.
#include "platform/dos/dos_path.h"

// The help file F1 reads.
inline char Help_Name_Buffer[kPathSize] = "iphelp.hlp";

// Name of the help topic that F1 shows.
inline const char* Help_Topic = "MenuHelp";
// Help topics of the input panels and of the directory tree window.
inline const char* Panel_Help_Topic = "inputscreen";
inline const char* Multi_Panel_Help_Topic = "inputscreen";
inline const char* Display_Panel_Help_Topic = "inputscreen";
inline const char* Tree_Help_Topic = "dirtree";
