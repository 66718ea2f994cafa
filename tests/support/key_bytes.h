/*
 * Gives the byte sequences for key presses in the form xterm-like terminals send.
 */
#pragma once

// What a terminal sends for the keys the tests press.
constexpr const char* kEnter = "\r";
// Also the first byte of the longer sequences below.
constexpr const char* kEsc = "\x1b";
constexpr const char* kTab = "\t";
constexpr const char* kShiftTab = "\x1b[Z";
constexpr const char* kUp = "\x1b[A";
constexpr const char* kDown = "\x1b[B";
constexpr const char* kRight = "\x1b[C";
constexpr const char* kLeft = "\x1b[D";
constexpr const char* kHome = "\x1b[H";
constexpr const char* kEnd = "\x1b[F";
constexpr const char* kPgUp = "\x1b[5~";
constexpr const char* kPgDn = "\x1b[6~";
// F1 starts with ESC O, unlike the ESC [ keys.
constexpr const char* kF1 = "\x1bOP";
constexpr const char* kF10 = "\x1b[21~";
