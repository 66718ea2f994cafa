#pragma once
#include <string>

// The whole of a file as bytes; false when it cannot be read.
bool ReadText(const char* path, std::string* text);
