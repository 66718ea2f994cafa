#pragma once

// The two panels of the containers, both in the window of screen 12 at
// row 11, column 13 unless the caller gives row and column (-1 -1: default).

// The password panel: buffer of 33 bytes, cleared by the caller. True when a
// non-empty password was confirmed (leading and trailing blanks removed),
// false on Esc. The password is shown masked.
bool Get_Pass(char* buffer, const char* prompt, int row, int col);
// The name of a container to create: buffer of at least 9 bytes holding the
// initial text (eight blanks). True with trailing blanks removed, false on Esc.
bool Get_Name(char* buffer, int row, int col);

// Points the container code's hooks at the panels, screens and DOS layer.
void CFS_Wire_Hooks();
