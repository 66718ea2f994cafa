#pragma once
// The legacy password block: the password, an end marker and the rest of
// Scramble_Key, folded. Anyone holding the container can recover it.
#include <cstdint>

constexpr int kPassBlockSize = 32;
constexpr int kPassMaxLen = 32;

char Toggle_Case(char ch);
// Fills the 32 bytes of block from a password of at most 32 characters
// (longer ones are cut at 32).
void CFS_Scramble_Pass(const char* password, uint8_t* block);
// Writes the password found in block into out (33 bytes; byte 32 is zero).
void CFS_Unscramble_Pass(const uint8_t* block, char* out);
