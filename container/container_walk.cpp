/*
 * Walks the stored body by recursion: a directory content is a file count, the files, a
 * subdirectory count and the subdirectories, which hold directory contents in turn. The functions
 * share one walker, and the stream's position is the only record of how far the walk has come, so
 * each must leave the stream just after what it passed. A failure is noted in the walker and false
 * then passes up through the callers, which ends the walk.
 */
#include "container/container_walk.h"

namespace {

class Entry_Copy final : public CFS_Walk_Visitor {
 public:
  explicit Entry_Copy(CFS_File_Entry* out) : out_(out) {}
  bool File(const CFS_File_Entry& entry, int64_t, int) override {
    if (out_) *out_ = entry;
    return true;
  }

 private:
  CFS_File_Entry* out_;
};

// Keeps the first error and its position, and returns false so that callers can return its result
// directly.
bool Fail(CFS_Walker* w, CFS_Walk_Error error, int64_t pos) {
  if (w->error == CFS_WALK_OK) {
    w->error = error;
    w->error_pos = pos;
  }
  return false;
}

int64_t Pos(CFS_Walker* w) {
  return ftello(w->stream);
}

// Subtracting from end avoids an overflow in pos + bytes. With end 100 and pos 80, 20 bytes fit
// and 21 do not; a failed ftello gives -1 and so no room.
bool Room(CFS_Walker* w, int64_t pos, int64_t bytes) {
  return pos >= 0 && bytes <= w->end - pos;
}

bool Read_Count(CFS_Walker* w, uint16_t* count) {
  int64_t pos = Pos(w);
  if (!Room(w, pos, 2) || !CFS_Read_Count(w->stream, count)) return Fail(w, CFS_WALK_SHORT, pos);
  return true;
}

}  // namespace

int64_t CFS_Stream_Size(FILE* stream) {
  if (!stream) return -1;
  off_t here = ftello(stream);
  // Callers go on reading from where they were, so failing to return there counts as a failure
  // too.
  if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) return -1;
  off_t size = ftello(stream);
  if (fseeko(stream, here, SEEK_SET) != 0) return -1;
  return size;
}

bool CFS_Walk_File(CFS_Walker* w, int depth) {
  int64_t pos = Pos(w);
  if (!Room(w, pos, kFileEntrySize)) return Fail(w, CFS_WALK_SHORT, pos);
  CFS_File_Entry entry;
  if (!CFS_Read_File_Entry(w->stream, &entry)) return Fail(w, CFS_WALK_BAD_ENTRY, pos);
  int64_t content = pos + kFileEntrySize;
  if (!Room(w, content, entry.size)) return Fail(w, CFS_WALK_BAD_SIZE, pos);
  ++w->entries;
  // The entry is counted and its size checked before the visitor hears of it, so a stop here still
  // includes it in entries.
  if (w->visitor && !w->visitor->File(entry, pos, depth)) return Fail(w, CFS_WALK_STOPPED, pos);
  // The target is computed from the entry's offset, so it does not matter where the visitor left
  // the stream.
  if (fseeko(w->stream, content + entry.size, SEEK_SET) != 0) return Fail(w, CFS_WALK_IO, pos);
  return true;
}

bool CFS_Walk_Subdir(CFS_Walker* w, int depth) {
  int64_t pos = Pos(w);
  // Bounds the recursion: depth 128 is still walked, 129 is refused before its entry is read.
  if (depth > kMaxDirDepth) return Fail(w, CFS_WALK_TOO_DEEP, pos);
  if (!Room(w, pos, kDirEntrySize)) return Fail(w, CFS_WALK_SHORT, pos);
  CFS_Dir_Entry entry;
  if (!CFS_Read_Dir_Entry(w->stream, &entry)) return Fail(w, CFS_WALK_BAD_ENTRY, pos);
  ++w->entries;
  // No seek follows this call, unlike for a file, so the visitor must leave the stream just after
  // the entry.
  if (w->visitor && !w->visitor->Dir(entry, pos, depth)) return Fail(w, CFS_WALK_STOPPED, pos);
  if (!CFS_Walk_Dir_Content(w, depth)) return false;
  if (w->visitor && !w->visitor->Dir_End(depth)) return Fail(w, CFS_WALK_STOPPED, Pos(w));
  return true;
}

bool CFS_Walk_Files(CFS_Walker* w, int depth) {
  uint16_t files = 0;
  // The entries begin after the 2-byte count, at pos + 2. With 22-byte entries, a count of 3 needs
  // 66 bytes there.
  int64_t pos = Pos(w);
  if (!Read_Count(w, &files)) return false;
  // Each file needs at least its entry.
  if (w->counts_first && !Room(w, pos + 2, int64_t{files} * kFileEntrySize))
    return Fail(w, CFS_WALK_BAD_COUNT, pos);
  for (uint16_t i = 0; i < files; ++i)
    if (!CFS_Walk_File(w, depth)) return false;
  return true;
}

bool CFS_Walk_Dir_Content(CFS_Walker* w, int depth) {
  uint16_t dirs = 0;
  if (!CFS_Walk_Files(w, depth)) return false;
  int64_t pos = Pos(w);
  if (!Read_Count(w, &dirs)) return false;
  // Each subdirectory needs its entry and two counts.
  if (w->counts_first && !Room(w, pos + 2, int64_t{dirs} * (kDirEntrySize + 4)))
    return Fail(w, CFS_WALK_BAD_COUNT, pos);
  for (uint16_t i = 0; i < dirs; ++i)
    if (!CFS_Walk_Subdir(w, depth + 1)) return false;
  return true;
}

bool CFS_Walk_Container(CFS_Walker* w) {
  int64_t pos = Pos(w);
  uint8_t kind = 0;
  if (!Room(w, pos, 1) || !CFS_Read_Kind(w->stream, &kind)) return Fail(w, CFS_WALK_SHORT, pos);
  switch (kind) {
    case CFS_KIND_FILE:
      return CFS_Walk_File(w, 0);
    case CFS_KIND_DRIVE:
      // A drive root has no entry of its own, so its files are at depth 0 and its first
      // subdirectories at depth 1; a tree's top directory is itself at depth 0.
      return CFS_Walk_Dir_Content(w, 0);
    case CFS_KIND_TREE:
      return CFS_Walk_Subdir(w, 0);
    default:
      return Fail(w, CFS_WALK_BAD_KIND, pos);
  }
}

// The entry is copied before the seek past the content, so it may be filled even when the result
// is false.
bool CFS_Pass_File(FILE* stream, CFS_File_Entry* entry) {
  Entry_Copy copy(entry);
  CFS_Walker w;
  w.stream = stream;
  w.end = CFS_Stream_Size(stream);
  w.visitor = &copy;
  return w.end >= 0 && CFS_Walk_File(&w, 0);
}

bool CFS_Pass_Dir_Content(FILE* stream) {
  CFS_Walker w;
  w.stream = stream;
  w.end = CFS_Stream_Size(stream);
  return w.end >= 0 && CFS_Walk_Dir_Content(&w, 0);
}

const char* CFS_Walk_Error_Text(CFS_Walk_Error error) {
  switch (error) {
    case CFS_WALK_OK:
      return "no error";
    case CFS_WALK_SHORT:
      return "the container ends inside a record";
    case CFS_WALK_BAD_ENTRY:
      return "an entry is damaged";
    case CFS_WALK_BAD_SIZE:
      return "a file runs past the end of the container";
    case CFS_WALK_BAD_COUNT:
      return "a count is larger than the container can hold";
    case CFS_WALK_BAD_KIND:
      return "unknown container kind";
    case CFS_WALK_TOO_DEEP:
      return "directories nested too deeply";
    case CFS_WALK_IO:
      return "seek failed";
    case CFS_WALK_STOPPED:
      return "stopped";
  }
  return "unknown error";
}
