#pragma once
// Opening the container named in Container_Path for reading: the password
// source is asked until the password fits or it gives up.
#include <cstdio>

#include "platform/user_io/user_io.h"

constexpr const char* kReadPrompt = "Enter Password to Read CLF";

// The open stream at the kind byte (offset 33), with the container's cipher
// active; null when the file cannot be opened, is no container of a known
// format, memory runs out or the user cancels. Why it failed goes to report.
FILE* CFS_Open_Container(Password_Source& password, Message_Sink& report);
