/*
 * Builds the directory path shown in titles, trimmed from the front.
 */
#include "files/file_ops.h"
#include "protect/op_context.h"

std::string File_Op_Title_Path(const std::string& path) {
  // 4 characters plus the last 47 make 51; the closing backslash makes 52.
  std::string shown = path.size() > 52 ? "...\\" + path.substr(path.size() - 47) : path;
  return Join_Dos_Path(shown, "");
}
