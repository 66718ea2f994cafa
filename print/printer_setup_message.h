#pragma once
#include "kit/window.h"

// The printer messages: one window of 8 x 71 without a frame at screen row 8,
// column 4, in Attr_Table entry 29; each group's lines centred from its
// third row.

constexpr int PRN_MSG_ROWS = 8;
constexpr int PRN_MSG_COLS = 71;
constexpr int PRN_MSG_ROW = 8;
constexpr int PRN_MSG_COL = 4;

// Groups: 0 definition missing (insert disk), 1 put the previous disk back,
// 2 saving needs the program's disk, 3 the printer cannot be set up, 4 no
// printer chosen, 5 off line, 6 out of paper, 7 off / not connected, 8 the
// definition cannot be read, 9 other problem. Groups 5 to 7 show group 9's
// lines below their own.
constexpr int PRN_MSG_NO_DEF = 0;
constexpr int PRN_MSG_PREVIOUS_DISK = 1;
constexpr int PRN_MSG_PROGRAM_DISK = 2;
constexpr int PRN_MSG_INIT_FAILED = 3;
constexpr int PRN_MSG_NOT_CHOSEN = 4;
constexpr int PRN_MSG_BAD_DEF = 8;

// The program file's name (name and extension) shown by group 2.
void PRN_Msg_SetProgram(const char* prog_name);

// A new message window (not displayed); the caller destroys it. Null when it
// cannot be made: the messages are then answered without being shown (Esc).
Window PRN_Msg_Window();

// Shows the group's lines, with `drive` in groups 0, 1 and 2, and waits.
// With any_key every key answers 1; otherwise Enter (either) answers 1, Esc
// 0, and other keys are ignored. The window is off the display on return.
int PRN_Message(Window w, int any_key, int group, char drive);

// The lines of a group as PRN_Message shows them (after its replacements).
int PRN_Msg_Lines(int group, char drive, const char* lines[7]);
