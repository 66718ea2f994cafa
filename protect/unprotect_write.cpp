#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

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

// A small file goes through a stream over the temporary's Write with the
// walk's one buffer: no descriptor is duplicated, nothing is asked of the
// system but the one write, and nothing is allocated per file.
constexpr size_t kSmallBuffer = 1u << 20;

ssize_t Write_Temp(void* cookie, const char* data, size_t n) {
  return static_cast<Dos_TempFile*>(cookie)->Write(data, n) == 0 ? static_cast<ssize_t>(n) : -1;
}

class Small_Stream {
 public:
  Small_Stream(Restore_Walk& w, Dos_TempFile& file) {
    if (!w.small_buffer) w.small_buffer.reset(new (std::nothrow) char[kSmallBuffer]);
    cookie_io_functions_t io = {nullptr, Write_Temp, nullptr, nullptr};
    f_ = w.small_buffer ? fopencookie(&file, "wb", io) : nullptr;
    if (f_ && setvbuf(f_, w.small_buffer.get(), _IOFBF, kSmallBuffer) != 0) Close();
  }
  ~Small_Stream() {
    if (f_) std::fclose(f_);
  }
  Small_Stream(const Small_Stream&) = delete;
  Small_Stream& operator=(const Small_Stream&) = delete;
  FILE* get() const { return f_; }
  int Close() {
    int err = f_ ? Dos_FClose(f_) : 0;
    f_ = nullptr;
    return err;
  }

 private:
  FILE* f_ = nullptr;
};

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
  const bool small = static_cast<uint32_t>(e.size) < kPumpThreadedFrom;
  Small_Stream small_stream(w, file);
  FILE* out = small ? small_stream.get() : file.Stream();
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
  if (int err = small_stream.Close()) return Write_Failed(w, e, err);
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
