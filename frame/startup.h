#pragma once

// The program from its first statement to its exit code. prog_path is the
// DOS path of the program file (drive, directory, name, extension).
int Cofferlok_Main(const char* prog_path);

// Waits by the calendar clock; a key does not shorten it.
void Wait_Seconds(int minutes, int seconds, int hundredths);

// Forgets the state of an earlier run (in-process tests).
void Cofferlok_ResetForTest();
