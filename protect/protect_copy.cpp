#include <cstring>
#include <new>

#include "container/cipher.h"
#include "container/container_buffers.h"
#include "container/content_pump.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_stream_io.h"
#include "protect/protect_run.h"

namespace {

bool Same_Content(const Dos_FileStamp& a, const Dos_FileStamp& b) {
  // ctime is compared too, because a program can set mtime back to its old value while ctime still
  // moves on.
  return a.size == b.size && a.mtime_sec == b.mtime_sec && a.mtime_nsec == b.mtime_nsec &&
         a.ctime_sec == b.ctime_sec && a.ctime_nsec == b.ctime_nsec;
}

}  // namespace

Copy_Result CFS_Copy_Content(Protect_Run& run, FILE* source, int32_t size) {
  CFS_Content content;
  if (!CFS_Content_Begin(run.out, &content)) return Copy_Result::kWriteError;
  CFS_Pump pump;
  pump.from = source;
  pump.to = run.out;
  pump.content = &content;
  pump.size = static_cast<uint32_t>(size);
  pump.stop = [&run] { return run.ctx.Poll(); };
  pump.progress = run.ctx.io().progress;
  switch (CFS_Content_Pump(pump)) {
    case CFS_PUMP_OK:
      return Copy_Result::kDone;
    case CFS_PUMP_STOPPED:
      return Copy_Result::kStopped;
    case CFS_PUMP_READ_FAILED:
      return Copy_Result::kReadError;
    case CFS_PUMP_WRITE_FAILED:
    case CFS_PUMP_CIPHER_FAILED:
      break;
  }
  return Copy_Result::kWriteError;
}

bool CFS_Write_File(Protect_Run& run, const Found_File& file) {
  CFS_File_Entry entry;
  std::memcpy(entry.name, file.rec.name, sizeof entry.name);
  entry.name[kEntryNameSize - 1] = 0;
  entry.time = file.rec.time;
  entry.date = file.rec.date;
  entry.size = file.rec.size;
  if (!run.read_buffer) run.read_buffer.reset(new (std::nothrow) char[kBulkBuffer]);
  if (!run.read_buffer) return false;
  std::string path = Join_Dos_Path(run.dir, entry.name);
  auto fail_read = [&](const char* cause) {
    run.ctx.Print("Error reading %s: %s.\n", path.c_str(), cause);
    run.error_told = true;
    return false;
  };
  // The stamp before reading: the walk's, or one taken now of the file the
  // search found (by its identity) in the held directory.
  Dos_HeldFile held = file.file;
  if (!file.stamped) {
    if (int err = run.held.Stamp(file.id.host_name, &held))
      return fail_read(Dos_Cause(err, path.c_str()));
    if (held.stamp.id.dev != file.id.dev || held.stamp.id.ino != file.id.ino ||
        held.stamp.id.birth_sec != file.id.birth_sec ||
        held.stamp.id.birth_nsec != file.id.birth_nsec)
      return fail_read(Dos_Cause(kDosFileNotFound, path.c_str()));
  }
  const Dos_FileStamp& before = held.stamp;
  int open_error = 0;
  uint8_t attrib = 0;
  int source_fd = -1;
  FILE* source = run.held.OpenRead(held, &attrib, &source_fd, &open_error);
  if (!source) return fail_read(Dos_Cause(open_error, path.c_str()));
  entry.attrib = attrib;
  setvbuf(source, run.read_buffer.get(), _IOFBF, kBulkBuffer);
  CFS_Report report{run.ctx.io().messages, run.dir.c_str()};
  if (CFS_Write_File_Entry(run.out, &entry, file.id.host_name.c_str(), &report)) ++run.entries;
  Copy_Result result = Copy_Result::kReadError;
  const char* read_cause = "it changed while it was read";
  if (before.size == entry.size) {
    result = CFS_Copy_Content(run, source, entry.size);
    // A read that came short without an error: the file became shorter.
    if (result == Copy_Result::kReadError && Dos_FError(source))
      read_cause = Dos_Cause(Dos_LastError(), path.c_str());
  }
  // The statx after: still the file stamped before (not one put in its
  // place, nor a link), and unchanged.
  Dos_FileStamp after;
  if (result == Copy_Result::kDone &&
      (Dos_GetFdStamp(source_fd, &after) != 0 || after.id.dev != before.id.dev ||
       after.id.ino != before.id.ino || after.id.birth_sec != before.id.birth_sec ||
       after.id.birth_nsec != before.id.birth_nsec || !Same_Content(before, after)))
    result = Copy_Result::kReadError;
  Dos_FClose(source);  // a read stream: nothing of it can be lost here
  switch (result) {
    case Copy_Result::kReadError:
      return fail_read(read_cause);
    case Copy_Result::kWriteError:
      run.ctx.Print("Error writing %s: %s.\n", Container_Path, Protect_Write_Cause(run));
      run.error_told = true;
      return false;
    case Copy_Result::kDone:
      run.stored[run.dir].files.push_back({entry.name, before});
      break;
    case Copy_Result::kStopped:
      break;
  }
  run.ctx.Print("Done.\n");
  return true;
}
