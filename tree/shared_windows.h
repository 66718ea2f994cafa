#pragma once
// The shared screen copies of the tree and file-list windows (made at
// start-up) shown at their screens' stored positions.
#include "kit/window.h"

constexpr int kTitleScreen = 7;
constexpr int kTreeFrameScreen = 2;
constexpr int kSingleFrameScreen = 4;
constexpr int kMultiFrameScreen = 3;
constexpr int kDriveFrameScreen = 8;
// The tree frame where no drive menu came before the tree: Esc goes back.
constexpr int kTreeBackFrameScreen = 39;

// Slots of Tree_Windows.
constexpr int kTitleSlot = 0;
constexpr int kTreeFrameSlot = 1;
constexpr int kSingleFrameSlot = 2;
constexpr int kMultiFrameSlot = 3;
constexpr int kTreeBackFrameSlot = 4;
constexpr int kTreeWindowSlots = 5;

// Copies of screens 7, 2, 4, 3 and 39 (title, tree and file-list frames,
// the tree frame without a drive menu) and of screen 8 (the frame behind
// the drive menu).
inline constexpr int kTreeWindowScreens[kTreeWindowSlots] = {
    kTitleScreen, kTreeFrameScreen, kSingleFrameScreen, kMultiFrameScreen, kTreeBackFrameScreen};
inline Window Tree_Windows[kTreeWindowSlots] = {};
inline Window Drive_Frame_Window = nullptr;

// Displays w (a copy of `screen`) at the screen's stored position without a
// frame; a window already on display is brought to the top. False when there
// is no window or no screen.
bool Show_Shared_Window(Window w, int screen);
// Takes w off the display when it is shown.
void Hide_Window(Window w);
