#pragma once
// The file viewer: one stored file of an open container in a window of 15
// by 132 columns, shown 74 wide under screen 15's frame, page by page.
#include "container/open_container.h"
#include "container/records.h"

// Room for the title after "Viewing File:" on screen 15.
constexpr int kViewTitleRoom = 58;

// Shows the file whose content starts at the container stream's position
// (entry: its decoded record) until Esc or a break; title is its container
// path. -1 without a stream, -3 when a window or screen cannot be had (bit
// 1 of Esc_Request set then), else 0. The container stays open.
int CFS_View_File(const char* title, CFS_Container* container, const CFS_File_Entry* entry);

// Viewer commands from the keyboard (View_Command values); with wait 0 it
// looks once and gives 9 when no command key was there. Esc and a break
// set Esc_Request and give 0; F1 shows the viewer's help.
int View_Key(int wait);
constexpr int kViewNoKey = 9;
