#pragma once
// Opening the container named in Container_Path for reading: the password
// panel is asked until the password fits or the user gives up.
#include <cstdio>

constexpr const char* kReadPrompt = "Enter Password to Read CLF";

// The open stream at the kind byte (offset 33), with the container's cipher
// active; null when the file cannot be opened, is no container of a known
// format, memory runs out or the user cancels.
FILE* CFS_Open_Container();
