#include "platform/dos/dos_exec.h"

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_lharc.h"

using namespace dos_host;

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

int Dos_Exec(const char* program, const std::vector<std::string>& args, int* exit_code) {
  EnsureInit();
  Resolved r;
  if (int err = Resolve(program, &r)) return Fail(err);
  if (r.kind != kFile) return Fail(r.kind == kNone ? kDosFileNotFound : kDosAccessDenied);
  int code = 0;
  int err = kDosBadFormat;
  if (Upper(r.dos.empty() ? "" : r.dos.back()) == "LHARC.EXE") err = Dos_Lharc(args, &code);
  if (err) return Fail(err);
  if (exit_code) *exit_code = code;
  return 0;
}
