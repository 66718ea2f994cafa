// AUTOEXEC.BAT from any bytes: the edited text still holds every line of
// the old one but its SET QUILLAN lines, in order (the PATH line that takes
// the target only grows), with one new QUILLAN line and at most one added
// PATH line; the environment reader takes the same bytes and stays within
// the DOS environment's room.
#include <cctype>
#include <string>
#include <vector>

#include "install/autoexec.h"
#include "platform/dos/dos_env.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const char* const kTargets[] = {"C:\\KORVA", "d:\\Apps\\Korva", "B:\\", "C:\\X;Y=%PATH%"};

std::string Head(const std::string& line) {
  size_t b = 0;
  while (b < line.size() && std::isspace(static_cast<unsigned char>(line[b]))) ++b;
  std::string h = line.substr(b, 16);
  for (char& c : h) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return h;
}

bool Quillan(const std::string& line) {
  return Head(line).rfind("SET QUILLAN", 0) == 0;
}

std::string Stripped(std::string line) {
  while (!line.empty() && (static_cast<unsigned char>(line.back()) <= ' ' || line.back() == 0x7f))
    line.pop_back();
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* target = kTargets[data[0] % 4];
  std::string old(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string out = Inst_Edit_Autoexec_Text(old, target);

  std::vector<std::string> kept;
  for (const std::string& l : Inst_Autoexec_Lines(old))
    if (!Quillan(l)) kept.push_back(l);
  std::vector<std::string> lines = Inst_Autoexec_Lines(out);
  FUZZ_REQUIRE(lines.size() >= kept.size() + 1 && lines.size() <= kept.size() + 2);
  int quillan = 0;
  for (const std::string& l : lines) quillan += Quillan(l);
  FUZZ_REQUIRE(quillan == 1);
  // Every kept line in order: as it was, with a line end added, or grown.
  size_t at = 0;
  for (const std::string& k : kept) {
    std::string stripped = Stripped(k);
    while (at < lines.size() && !(lines[at] == k || lines[at] == k + "\r\n" ||
                                  (lines[at].size() > stripped.size() &&
                                   lines[at].compare(0, stripped.size(), stripped) == 0)))
      ++at;
    FUZZ_REQUIRE(at < lines.size());
    ++at;
  }

  Dos_SetBatchEnv(old);
  std::string path;
  FUZZ_REQUIRE(Dos_GetEnv("PATH", &path));
  FUZZ_REQUIRE(path.size() <= 32768);
  Dos_SetBatchEnv(out);
  return 0;
}
