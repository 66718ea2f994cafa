#pragma once
// The path strip under a file list: what is marked, in one line.
#include <string>

#include "kit/window.h"
#include "tree/file_list.h"

// Classes of the marked count: the strip changes only between them.
enum FT_MarkClass { kFT_NoneMarked, kFT_OneMarked, kFT_SomeMarked, kFT_AllMarked };

FT_MarkClass FT_ClassOf(int marked, int count);
// The strip's text for `marked` files of the list, cut to width.
std::string FT_StripText(const FNode* list, int marked, int width);
// Rewrites the strip (from column 0, blanks after the text).
void FT_WriteStrip(Window strip, const std::string& text);
