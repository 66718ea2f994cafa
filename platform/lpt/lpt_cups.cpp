#include "platform/lpt/lpt_cups.h"

std::unique_ptr<Lpt_Out> Lpt_OpenCups(const std::string&, const Lpt_Options&) {
  return nullptr;
}

uint8_t Lpt_CupsStatus(const std::string&) {
  return kLptNotConnected;
}
