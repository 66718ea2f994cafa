#pragma once
#include <cstdint>
#include <ctime>

class Terminal;

// The machine under the programs: owns the terminal, keeps the cell screen
// and the terminal in step, feeds typed keys into the BIOS queue.

// Uses this terminal from now on (not owned).
void Bios_Attach(Terminal* term);
Terminal* Bios_Terminal();
// Takes the screen / gives it back (idempotent; Bios_Stop also flushes the
// kept standard error output).
bool Bios_Start();
void Bios_Stop();
bool Bios_Started();

// Brings the terminal up to date, then waits at most max_wait_ms for input and
// moves decoded keys into the BIOS queue. Called whenever the program reads or
// polls the keyboard or waits.
void Bios_Service(int max_wait_ms);
// Brings the terminal up to date without looking at input: what a program
// shows just before work that takes a while.
void Bios_Refresh();
// Whoever reads keys into a text field says how a paste may reach it: room
// gets the characters the field still takes, takes_enter whether a line end
// may arrive as Enter. Returns false when no field is reading (pasted text
// then arrives as typed keys, its line ends left out). A paste longer than
// the room is refused whole with a bell.
using Bios_PasteRoomFn = bool (*)(int* room, bool* takes_enter);
void Bios_SetPasteRoom(Bios_PasteRoomFn room);
Bios_PasteRoomFn Bios_PasteRoom();
// Called before each terminal update so the window kit can compose the screen.
void Bios_SetComposeHook(void (*hook)());
// Forces a full redraw at the next update.
void Bios_Invalidate();

int64_t Bios_ClockMs();
time_t Bios_CalendarTime();
// Busy-waits (servicing the keyboard) until `seconds` have passed by the
// calendar clock, as the original's wait loop does.
void Bios_WaitSeconds(double seconds);

// True once the terminal has gone away (end of input, hang-up).
bool Bios_TerminalGone();
void Bios_Reset();
