#pragma once
// Pieces shared by the disk and container front ends.
#include "kit/window.h"
#include "tree/file_list.h"
#include "tree/shared_windows.h"

// Screen places of the tree and list views and of the path strip.
inline const Win_Loc kViewLoc{1, 0, 7, 3};
inline const Win_Loc kStripLoc{1, 0, 21, 3};

// The 1 x 73 path strip in the list highlight colour; null when it cannot
// be made.
Window Sel_NewStrip();
// Builds the list window in the configured list colours; 0 or -1.
int Sel_BuildList(FNode* list);
// Writes the titles, shows the frame (a Tree_Windows slot) and runs the list
// in the view; hides the strip, the frame and the list window afterwards.
Sel_List* Sel_RunList(FNode* list, Window strip, const char* title, const char* prompt, int slot,
                      int limit, int flags);
// The tree frame's slot: the one whose bottom line says Esc leads to the
// drive menu, or, when no drive menu came before the tree, back.
int Sel_TreeFrameSlot(bool drive_menu);
// Shows the title window with the titles and the tree frame of that slot.
void Sel_ShowTreeFrames(const char* title, const char* prompt, int slot = kTreeFrameSlot);
// Takes a window off the display when it is shown.
void Sel_Hide(Window w);
