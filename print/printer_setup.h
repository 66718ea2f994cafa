#pragma once
// Printer setup: which definition describes the printer (kept across runs in
// PRINTER.INF), and before every print job that a printer is chosen, its
// definition found, the printer ready and the engine open.
#include "print/printer_def.h"
#include "print/printer_inf.h"

// Setup state, allocated zero-filled by PRN_Init and kept for the whole run.
inline char* PD_Dir = nullptr;   // folder of the .pd files, ending with a backslash
inline char* PD_Name = nullptr;  // base name of the chosen definition
inline char* PD_Path = nullptr;  // PD_Dir + PD_Name + ".pd"
inline PRN_Def* Setup_Def = nullptr;
inline bool Printer_Chosen = false;
inline bool Def_Loaded = false;
inline bool Printer_Ready = false;
inline bool Printer_Open = false;

// Start-up: the buffers, and the choice of the last run from PRINTER.INF
// (without touching the printer or the definition). prog_dir ends with a
// backslash; prog_name is the program file's name and extension. 1, or 0
// when a buffer cannot be allocated (nothing is then kept).
int PRN_Init(const char* prog_dir, const char* prog_name);
// Shutdown: closes the engine and releases the buffers.
void PRN_Shutdown();

// Before a print job: true when printing may start (chosen, ready, open).
bool PRN_Ready();
// Finds and reads the chosen definition, checks the printer and opens the
// engine; returns Printer_Open.
bool PRN_Setup_Printer();
// Queries the printer until it is ready or the user gives up; sets
// Printer_Ready.
void PRN_Check_Status();
// Writes PRINTER.INF (asking for the program's disk while its file is not
// found); true when it was written.
bool PRN_Save_Config();
// Reads PD_Path into the setup definition; sets Def_Loaded.
bool PRN_Read_Def();
// The program's folder and file name given to PRN_Init.
const char* PRN_Prog_Dir();
