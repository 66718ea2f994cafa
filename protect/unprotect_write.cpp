#include <algorithm>
#include <cstdio>
#include <memory>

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
std::string Target_Of(const Restore_Walk& w, const CFS_File_Entry& e) {
  const std::string& dir = w.levels.back().dos;
  return dir + (dir.empty() || dir.back() == '\\' ? "" : "\\") + e.name;
}

bool Write_Failed(Restore_Walk& w, const CFS_File_Entry& e, int err) {
  Restore_Write_Failed(w.ctx, Target_Of(w, e), w.levels.back().dos, err);
  return false;
}

}  // namespace

void Restore_Write_Failed(Op_Context& ctx, const std::string& target, const std::string& dir,
                          int err) {
  const char* cause = target.size() >= static_cast<size_t>(kPathSize)
                          ? Dos_Cause(err, target.c_str())
                          : Dos_Cause_In(err, dir);
  ctx.Print("Error writing %s: %s.\n", target.c_str(), cause);
}

bool CFS_Write_Restored(Restore_Walk& w, const CFS_File_Entry& e, const std::string& leaf,
                        const Dos_FileId* replace) {
  Restore_Level& level = w.levels.back();
  auto made = std::make_unique<Dos_TempFile>();
  Dos_TempFile& file = *made;
  if (int err = file.CreateIn(Dos_PlacePool::Descriptor(*level.dir), level.host_dir, leaf.c_str()))
    return Write_Failed(w, e, err);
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
  if (!replace) {
    // A new name: its fsync and link overlap with the next files'.
    if (int err = file.Seal()) return Write_Failed(w, e, err);
    w.pool.Place(std::move(made), level.dir, Target_Of(w, e));
    return true;
  }
  if (int err = file.Commit(replace)) {
    // The file that was there and changed meanwhile is left as it is.
    if (err != kDosFileNotFound && err != kDosFileExists) Write_Failed(w, e, err);
    return false;
  }
  return true;
}
