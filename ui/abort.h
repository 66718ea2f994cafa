#pragma once
#include <csignal>
#include <cstdint>

#include "kit/keyboard.h"

// The abort convention: a break turns every later key into Esc so the user
// interface unwinds; operations poll between steps.

// Break_Flag is set from a signal handler and never cleared.
inline volatile sig_atomic_t Break_Flag = 0;
inline int16_t Break_Installed = 0;
inline int16_t User_Abort = 1;
// Tells the viewer to stop: set by Esc or a break there, and by the message
// window's closing wait after a break (bit 1: the viewer could not start).
inline int16_t Esc_Request = 0;

// The abort system's keyboard filter (inactive until the break handlers are in).
void Break_KeyFilter(KeyRecord* key, int v1, int v2);
// 1 when the current operation is to stop (User_Abort then 1); never waits.
int Poll_Abort();
// Waits for y or n: 0 with *answer 1/0, or 1 (stop, User_Abort set) on Esc or a break.
int Ask_YesNo(int16_t* answer);
