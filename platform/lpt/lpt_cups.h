#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/lpt/lpt_port.h"

// CUPS queues, found through CUPS_SERVER (or cupsSetServer), as raw jobs.
// An empty queue name is the default destination.
std::unique_ptr<Lpt_Out> Lpt_OpenCups(const std::string& queue, const Lpt_Options& options);
uint8_t Lpt_CupsStatus(const std::string& queue);
