#pragma once
// Password and salt of the secure container seeds. The container target
// derives their keys once, so a mutated seed opens without a key derivation
// per input.
#include <cstdint>

inline constexpr char kFuzzPassword[] = "Fuzz Seed 1";
inline constexpr uint8_t kFuzzSalt[16] = {0x5E, 0xED, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB,
                                          0xCD, 0xEF, 0xF0, 0x0D, 0xC0, 0xFF, 0xEE, 0x42};
