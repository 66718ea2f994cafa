/*
 * Finds where a program is installed by walking the DOS PATH, and proposes a target directory from
 * that. Inst_Default_Target asks Inst_Find_On_Path for two programs in turn and falls back to a
 * drive letter.
 */
#include "install/find_on_path.h"

#include <cctype>
#include <cstdint>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_env.h"

bool Inst_Find_On_Path(const char* program, std::string* dir) {
  std::string path;
  if (!Dos_GetEnv("PATH", &path)) return false;
  size_t pos = 0;
  // An end at path.size() sets pos one past it, which stops the loop after the last entry.
  while (pos <= path.size()) {
    size_t end = path.find(';', pos);
    if (end == std::string::npos) end = path.size();
    std::string entry = path.substr(pos, end - pos);
    pos = end + 1;
    size_t twice = entry.find("\\\\");
    if (twice != std::string::npos) entry.resize(twice + 1);
    if (entry.empty()) continue;
    std::string file = entry;
    if (file.back() != '\\') file += '\\';
    file += program;
    uint8_t attrib = 0;
    // A directory bearing the program's name does not count.
    if (Dos_GetAttr(file.c_str(), &attrib) != 0 || (attrib & kDosAttrDirectory)) continue;
    for (char& c : entry) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (dir) *dir = entry;
    return true;
  }
  return false;
}

std::string Inst_Default_Target(const std::function<bool(char letter)>& drive_ready) {
  std::string dir;
  if (Inst_Find_On_Path("ORRO.EXE", &dir) || Inst_Find_On_Path("QUILLAN.EXE", &dir)) return dir;
  char letter = 'A';
  for (char d : {'C', 'B', 'A'}) {
    if (drive_ready(d)) {
      letter = d;
      break;
    }
  }
  return std::string(1, letter) + ":\\KORVA";
}
