#include <algorithm>
#include <cstdio>

#include "container/cipher.h"
#include "platform/dos/dos_stream_io.h"
#include "platform/dos/dos_temp_file.h"
#include "protect/unprotect_walk.h"

namespace {

// The container is read and deciphered in large blocks; the restored file
// is still written, and the user polled, in chunks of 4096 bytes.
constexpr size_t kReadBlock = size_t{256} << 10;
constexpr size_t kWriteBuffer = 1 << 20;

}  // namespace

bool CFS_Write_Restored(Restore_Walk& w, const CFS_File_Entry& e, const std::string& leaf,
                        const Dos_FileId* replace) {
  Dos_TempFile file;
  if (file.Create(".", leaf.c_str()) != 0) return false;
  FILE* out = file.Stream();
  if (!out || setvbuf(out, nullptr, _IOFBF, kWriteBuffer) != 0) return false;
  CFS_Content content;
  if (!w.stream || !CFS_Content_Begin(w.stream, &content)) return false;
  Progress_Sink* progress = w.ctx.io().progress;
  int64_t left = e.size;
  size_t have = 0, at = 0;
  while (left > 0 && !w.ctx.Poll()) {
    if (at == have) {
      size_t want = static_cast<size_t>(std::min<int64_t>(left, kReadBlock));
      if (w.block.size() < want) w.block.resize(want);
      // A read that yields nothing before the content's end is a failed one.
      have = Dos_FRead(w.block.data(), want, w.stream);
      at = 0;
      if (have == 0 || Dos_FError(w.stream) ||
          !CFS_Content_Decode(&content, w.block.data(), w.block.data(), have))
        return false;
    }
    size_t n = std::min<size_t>(kChunkSize, have - at);
    if (Dos_FWrite(w.block.data() + at, n, out) != n) return false;
    at += n;
    left -= static_cast<int64_t>(n);
    if (progress) progress->Advance(static_cast<int64_t>(n));
  }
  file.SetTime(e.date, e.time);
  file.SetAttr(e.attrib);
  // An abort drops the temporary: no part of the file comes under its name.
  if (w.ctx.Poll()) return false;
  return file.Commit(replace) == 0;
}
