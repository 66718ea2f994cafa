#pragma once
// The user-interface steps the container code needs, as plain function
// hooks, so the panels and screens can be wired in without changing it.
// A missing hook is skipped (a missing get_pass counts as a cancel).
#include <cstdio>

struct CFS_Hook_Table {
  // The password panel: buffer is 33 bytes, cleared by the caller; row and
  // column -1 for the default place; true on a confirmed non-empty entry.
  bool (*get_pass)(char* buffer, const char* prompt, int row, int col) = nullptr;
  // The wrong-password screen (screen 13): up on the first wrong entry of
  // an opening, down when it ends.
  void (*show_wrong_pass)() = nullptr;
  void (*hide_wrong_pass)() = nullptr;
  void (*beep)() = nullptr;
  // Opens a container for reading by its DOS path (through the DOS layer).
  FILE* (*open_read)(const char* dos_path) = nullptr;
  // Plain console output, outside the window system (default: stdout).
  void (*console)(const char* text) = nullptr;
  // A line for the message window (Msg_Print).
  void (*message)(const char* text) = nullptr;
  // The current DOS directory (default: Cur_Path).
  const char* (*current_dir)() = nullptr;
};

extern CFS_Hook_Table CFS_Hooks;

// printf-style output through the console and message hooks.
void CFS_Console(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CFS_Message(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* CFS_Current_Dir();
