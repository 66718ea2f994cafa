/*
 * Passes setup and opening to the DOS layer, where status 0 means success.
 */
#include "pdefine/file_access.h"

#include "platform/dos/dos_stream.h"

bool Pd_FilesInit(const std::string& prog_dir, std::string* message) {
  return Dos_Init(prog_dir, message) == 0;
}

FILE* Pd_OpenFile(const std::string& name, const char* mode) {
  return Dos_FOpen(name.c_str(), mode);
}
