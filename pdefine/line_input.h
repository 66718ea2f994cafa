#pragma once
#include <cstddef>
#include <string>

#include "pdefine/console.h"

// Edits *text at its end, showing it first. Keeps at most capacity
// characters typed in (a longer pre-filled text is kept as it is until
// shortened). Returns the key that ended the input: 13 (Enter) or 27 (Esc).
int Pd_GetLine(Pd_Console& c, std::string* text, size_t capacity);
