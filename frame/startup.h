#pragma once
#include <functional>

// The program from its first statement to its exit code. prog_path is the
// DOS path of the program file (drive, directory, name, extension). direct,
// when given, runs in place of the splash and the main menu (a verb of the
// command line on the full screen), and its result is the exit code.
int Cofferlok_Main(const char* prog_path, const std::function<int()>& direct = {});

// Waits by the calendar clock; a key does not shorten it.
void Wait_Seconds(int minutes, int seconds, int hundredths);

// Forgets the state of an earlier run (in-process tests).
void Cofferlok_ResetForTest();
