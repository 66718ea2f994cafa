#pragma once
#include <cstdarg>
#include <string>

// Console output as DOS gives it: while the program owns the screen, standard
// output goes through the BIOS teletype into the cell screen at the cursor
// (CR, LF, scrolling, BEL rings the bell). Standard error is kept and reaches
// the real terminal after it has been given back.

void Con_Write(const char* text, size_t n);
// Writes the text as it stands (no line end is added, unlike puts).
void Con_Puts(const char* text);
int Con_Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// BIOS teletype of one character (INT 10h function 0Eh); character 7 beeps.
void Con_PutChar(char ch);

int Err_Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// What went to standard error so far (tests), and handing it to fd 2.
std::string Err_Pending();
void Err_Flush();

// Everything written to the console since the last reset (tests read it).
std::string Con_Transcript();
void Console_Reset();

// A second screen buffer (the kit's desktop under all windows) that receives
// the same console writes, so console text survives window redraws.
struct Cell;
void Con_SetMirror(Cell* cells);

// Console text stays on top of whatever the window kit composes until the
// user presses a key: a message printed just before the screen is redrawn
// would otherwise never be seen. After that key it stays only where nothing
// is drawn over it.
void Con_DrawKept(Cell* screen);
void Con_KeySeen();
bool Con_HasKept();
