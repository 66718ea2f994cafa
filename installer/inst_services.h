#pragma once
#include <functional>
#include <string>

// What the screens need from the installer's logic: the flow calls these and
// tests hand in fakes.

// Why LHARC.EXE or the archive could not be loaded (result -1 of unpacking).
enum class Inst_LoadFail { kNone, kNotFound, kNotExecutable, kNoMemory, kOther };

struct Inst_UnpackResult {
  int code = 0;  // 0, the archiver's exit code, or -4..-1
  Inst_LoadFail reason = Inst_LoadFail::kNone;
};

struct Inst_Services {
  // Directory of ORRO.EXE, else of QUILLAN.EXE, on the DOS PATH; "" when neither.
  std::function<std::string()> find_on_path;
  // Unpacks the next archive of the distribution; reads and sets *disk2_pending.
  std::function<Inst_UnpackResult(const std::string& source, const std::string& target,
                                  bool* disk2_pending)>
      unpack;
  // 0 edited, 1 created new, 2 failed.
  std::function<int(const std::string& target)> edit_autoexec;
};
