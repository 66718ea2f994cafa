#include <algorithm>
#include <cstdio>

#include "container/cipher.h"
#include "container/container_buffers.h"
#include "container/content_pump.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_stream_io.h"
#include "platform/dos/dos_temp_file.h"
#include "protect/unprotect_walk.h"

namespace {

// The file being restored, by its DOS path, for its message.
std::string Target_Of(const CFS_File_Entry& e) {
  std::string dir;
  if (Dos_GetCwd(-1, &dir) != 0) return e.name;
  return dir + (dir.empty() || dir.back() == '\\' ? "" : "\\") + e.name;
}

bool Write_Failed(Restore_Walk& w, const CFS_File_Entry& e, int err) {
  std::string target = Target_Of(e);
  std::string dir;
  Dos_GetCwd(-1, &dir);
  const char* cause = target.size() >= static_cast<size_t>(kPathSize)
                          ? Dos_Cause(err, target.c_str())
                          : Dos_Cause_In(err, dir);
  w.ctx.Print("Error writing %s: %s.\n", target.c_str(), cause);
  return false;
}

}  // namespace

bool CFS_Write_Restored(Restore_Walk& w, const CFS_File_Entry& e, const std::string& leaf,
                        const Dos_FileId* replace) {
  Dos_TempFile file;
  if (int err = file.Create(".", leaf.c_str())) return Write_Failed(w, e, err);
  FILE* out = file.Stream();
  if (!out) return Write_Failed(w, e, kDosNoMemory);
  CFS_Content content;
  if (!w.stream || !CFS_Content_Begin(w.stream, &content)) return false;
  CFS_Pump pump;
  pump.into_container = false;
  pump.from = w.stream;
  pump.to = out;
  pump.content = &content;
  pump.size = static_cast<uint32_t>(e.size);
  pump.stop = [&w] { return w.ctx.Poll(); };
  pump.progress = w.ctx.io().progress;
  switch (CFS_Content_Pump(pump)) {
    case CFS_PUMP_OK:
      break;
    case CFS_PUMP_WRITE_FAILED:
      return Write_Failed(w, e, Dos_LastError());
    case CFS_PUMP_READ_FAILED:
      if (!w.ctx.aborted() && Container_Path)
        w.ctx.Print("Error reading %s: %s.\n", Container_Path,
                    Dos_FError(w.stream) ? Dos_Cause(Dos_LastError(), Container_Path)
                                         : "it ends before its last file");
      return false;
    case CFS_PUMP_STOPPED:
    case CFS_PUMP_CIPHER_FAILED:
      return false;
  }
  file.SetTime(e.date, e.time);
  file.SetAttr(e.attrib);
  // An abort drops the temporary: no part of the file comes under its name.
  if (w.ctx.Poll()) return false;
  if (int err = file.Commit(replace)) {
    // The file that was there and changed meanwhile is left as it is.
    if (err != kDosFileNotFound && err != kDosFileExists) Write_Failed(w, e, err);
    return false;
  }
  return true;
}
