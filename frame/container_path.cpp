#include "frame/container_path.h"

#include <cstring>
#include <string>

#include "container/container_buffers.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_path.h"

bool Container_Path_Of(const char* dir, const char* name, Message_Sink& report) {
  std::string path = dir;
  if (path.empty() || path.back() != '\\') path += '\\';
  path += name;
  if (!Container_Path || path.size() >= static_cast<size_t>(kPathSize)) {
    Sink_Printf(&report, "Error Opening: %s\n%s", path.c_str(),
                Dos_Cause_Line(kDosPathNotFound, path.c_str()).c_str());
    return false;
  }
  std::memcpy(Container_Path, path.c_str(), path.size() + 1);
  return true;
}
