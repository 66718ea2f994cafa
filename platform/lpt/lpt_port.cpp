/*
 * Passes opening and status queries on to the CUPS or host file code, chosen by the target's kind.
 * Files and devices share one implementation, told apart by its bool argument.
 */
#include "platform/lpt/lpt_port.h"

#include "platform/lpt/lpt_cups.h"
#include "platform/lpt/lpt_host_file.h"

std::unique_ptr<Lpt_Out> Lpt_Open(const Lpt_Target& target, const Lpt_Options& options) {
  switch (target.kind) {
    case Lpt_Target::Kind::kCups:
      return Lpt_OpenCups(target.name, options);
    case Lpt_Target::Kind::kFile:
      return Lpt_OpenHostFile(target.name, false);
    case Lpt_Target::Kind::kDevice:
      return Lpt_OpenHostFile(target.name, true);
    case Lpt_Target::Kind::kNone:
      break;
  }
  return nullptr;
}

uint8_t Lpt_Status(const Lpt_Target& target) {
  switch (target.kind) {
    case Lpt_Target::Kind::kCups:
      return Lpt_CupsStatus(target.name);
    case Lpt_Target::Kind::kFile:
      return Lpt_HostFileStatus(target.name, false);
    case Lpt_Target::Kind::kDevice:
      return Lpt_HostFileStatus(target.name, true);
    case Lpt_Target::Kind::kNone:
      break;
  }
  // A port without a target reads as not connected, matching the nullptr that Lpt_Open gives for
  // it.
  return kLptNotConnected;
}
