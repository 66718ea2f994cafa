#include "platform/dos/dos_env.h"

#include <cctype>
#include <cstdlib>

#include "platform/dos/dos_stream.h"

std::string Dos_PathVariable() {
  if (const char* dos = std::getenv("DOS_PATH")) return dos;
  const char* host = std::getenv("PATH");
  if (!host) return "";
  std::string out, item;
  std::string all = host;
  size_t pos = 0;
  while (pos <= all.size()) {
    size_t end = all.find(':', pos);
    if (end == std::string::npos) end = all.size();
    item = all.substr(pos, end - pos);
    pos = end + 1;
    std::string dos;
    if (item.empty() || item[0] != '/' || !Dos_FromHostPath(item, &dos)) continue;
    if (!out.empty()) out += ';';
    out += dos;
  }
  return out;
}

bool Dos_GetEnv(const char* name, std::string* value) {
  if (!name || !*name) return false;
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "PATH") {
    if (value) *value = Dos_PathVariable();
    return true;
  }
  const char* v = std::getenv(name);
  if (!v) v = std::getenv(upper.c_str());
  if (!v) return false;
  if (value) *value = v;
  return true;
}
