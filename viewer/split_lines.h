#pragma once
#include <cstdint>

#include "viewer/view_page.h"

// Breaks bytes into the page's display lines: tabs to stops of 8, CR, LF
// and CR LF end a line, other control bytes (but vertical tab and form feed)
// show as blanks, and a line wraps at 132 columns. count: bytes given in,
// bytes not taken out. Without store the lines are only measured.
int Split_Lines(View_Page* page, const uint8_t* bytes, int32_t* count, bool store);
