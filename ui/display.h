#pragma once
// The display's attributes, screen locations and frames (set at start-up).
#include <cstdint>

#include "kit/window.h"

inline int16_t Is_Color = 1;
inline uint16_t Attr_Table[40] = {};
// Published slots: the nine tree and file-list attributes (entries 10..18)
// and the five menu attributes (entries 0, 4, 3, 2, 29) for menus built at run time.
inline uint16_t Tree_Attrs[9] = {};
inline uint16_t Menu_Attrs[5] = {};

// Screen locations: the general one (main menu, splash, drive menu) and the
// one for backdrop copies behind pull-downs.
inline Win_Loc Main_Loc;
inline Win_Loc Backdrop_Loc;
// Frame without a border, and the frame shared by the pull-down menus.
inline Win_Border No_Border;
inline Win_Border Pulldown_Border{kBorderSingle, 0x1D, "", "", 0x1D, 0x1D};
