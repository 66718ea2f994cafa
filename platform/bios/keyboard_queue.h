#pragma once
#include "platform/term/pc_key.h"

// The BIOS type-ahead buffer: a ring of 16 word slots (head and tail as at
// 40:1Ah/40:1Ch), so it holds 15 keys; a key a program stuffs that does not
// fit is lost. Slots are wiped once read.
// Safe against the break signal handler: changes are made with it blocked.

// Puts a key at the end (as typed). 0 = added, 1 = queue full.
int Kbq_PutEnd(PcKey key);
// Puts a key at the front, moving the head back one slot. 0 = added, 1 = full.
int Kbq_PutFront(PcKey key);
// Key at the front without removing it; false when empty.
bool Kbq_Peek(PcKey* key);
// Removes and returns the front key; false when empty.
bool Kbq_Get(PcKey* key);
// Empties the queue; returns how many keys were dropped.
int Kbq_Flush();
int Kbq_Count();
// Same operations for the signal handler (no blocking of signals inside).
int Kbq_PutFrontFromSignal(PcKey key);
int Kbq_PutEndFromSignal(PcKey key);
void Kbq_Reset();
