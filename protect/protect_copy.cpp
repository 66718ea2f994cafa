#include <cstring>
#include <new>

#include "container/cipher.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_stream_io.h"
#include "protect/protect_run.h"

namespace {

bool Same_Content(const Dos_FileStamp& a, const Dos_FileStamp& b) {
  return a.size == b.size && a.mtime_sec == b.mtime_sec && a.mtime_nsec == b.mtime_nsec &&
         a.ctime_sec == b.ctime_sec && a.ctime_nsec == b.ctime_nsec;
}

}  // namespace

Copy_Result CFS_Copy_Content(Protect_Run& run, FILE* source, int32_t size) {
  std::unique_ptr<uint8_t[]> plain(new (std::nothrow) uint8_t[kChunkSize]());
  std::unique_ptr<uint8_t[]> coded(new (std::nothrow) uint8_t[kChunkSize]());
  if (!plain || !coded) return Copy_Result::kNoMemory;
  CFS_Content content;
  if (!CFS_Content_Begin(run.out, &content)) return Copy_Result::kWriteError;
  Progress_Sink* progress = run.ctx.io().progress;
  for (int32_t left = size; left > 0;) {
    if (run.ctx.Poll()) return Copy_Result::kStopped;
    size_t want = left < kChunkSize ? static_cast<size_t>(left) : kChunkSize;
    size_t n = Dos_FRead(plain.get(), want, source);
    // Nothing more while the entry says there is: the file became shorter.
    if (n == 0 || Dos_FError(source)) return Copy_Result::kReadError;
    if (!CFS_Content_Encode(&content, plain.get(), coded.get(), n) ||
        !CFS_Write_Chunk(run.out, coded.get(), static_cast<int32_t>(n)))
      return Copy_Result::kWriteError;
    left -= static_cast<int32_t>(n);
    if (progress) progress->Advance(static_cast<int64_t>(n));
  }
  return Copy_Result::kDone;
}

bool CFS_Write_File(Protect_Run& run, const Found_File& file) {
  CFS_File_Entry entry;
  std::memcpy(entry.name, file.rec.name, sizeof entry.name);
  entry.name[kEntryNameSize - 1] = 0;
  entry.attrib = file.rec.attrib;
  entry.time = file.rec.time;
  entry.date = file.rec.date;
  entry.size = file.rec.size;
  if (!run.read_buffer) run.read_buffer.reset(new (std::nothrow) char[kBulkBuffer]);
  if (!run.read_buffer) return false;
  std::string path = Join_Dos_Path(run.dir, entry.name);
  // Only the file the search found, by its identity.
  FILE* source = Dos_FOpen(path.c_str(), "rb", file.id);
  if (!source) return false;
  setvbuf(source, run.read_buffer.get(), _IOFBF, kBulkBuffer);
  CFS_Report report{run.ctx.io().messages, run.dir.c_str()};
  if (CFS_Write_File_Entry(run.out, &entry, file.id.host_name.c_str(), &report)) ++run.entries;
  // The stamp before reading: a change while the file is read shows in it.
  Dos_FileStamp before;
  Copy_Result result = Copy_Result::kReadError;
  if (Dos_GetStreamStamp(source, &before) == 0 && before.size == entry.size)
    result = CFS_Copy_Content(run, source, entry.size);
  Dos_FileStamp after;
  if (result == Copy_Result::kDone &&
      (Dos_GetStreamStamp(source, &after) != 0 || !Same_Content(before, after)))
    result = Copy_Result::kReadError;
  Dos_FClose(source);  // a read stream: nothing of it can be lost here
  switch (result) {
    case Copy_Result::kNoMemory:
      return false;
    case Copy_Result::kReadError:
      run.ctx.Print("Error reading.\n");
      run.error_told = true;
      return false;
    case Copy_Result::kWriteError:
      run.ctx.Print("Error writing.\n");
      run.error_told = true;
      return false;
    case Copy_Result::kDone:
      before.id.host_name = file.id.host_name;
      run.stored[run.dir].push_back({entry.name, before});
      break;
    case Copy_Result::kStopped:
      break;
  }
  run.ctx.Print("Done.\n");
  return true;
}
