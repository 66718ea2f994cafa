#pragma once
#include <memory>
#include <string>

#include "platform/lpt/lpt_port.h"

// Ports on a host file (appended to, created when missing) or a device
// (a character device or fifo; a regular file there would be overwritten
// from its start, so it is refused).
std::unique_ptr<Lpt_Out> Lpt_OpenHostFile(const std::string& path, bool device);
// kLptReady when it could be opened for writing now, else kLptNotConnected.
// Nothing is created or written to find out.
uint8_t Lpt_HostFileStatus(const std::string& path, bool device);
