#pragma once
#include <cstdint>

// The two built-in attribute tables; start-up copies one into Attr_Table.
extern const uint16_t Color_Attrs[40];
extern const uint16_t Mono_Attrs[40];
