#pragma once
#include "platform/user_io/user_io.h"

// Puts "<dir>\<name>" (no second backslash after a root such as "C:\") into
// Container_Path. A path that does not fit a DOS path is never cut: it is
// refused as DOS refuses it, with "Error Opening: <path>" to report, and
// Container_Path keeps what it held.
bool Container_Path_Of(const char* dir, const char* name, Message_Sink& report);
