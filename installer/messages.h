#pragma once
#include <string>

#include "installer/inst_services.h"

// The message line's text for a failed unpacking (result below 0 or above 1).
std::string Inst_UnpackMessage(const Inst_UnpackResult& result);
