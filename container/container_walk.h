#pragma once
// Walking a container's body from the front: files are passed over by
// seeking past their contents. Every size and count is checked against the
// end of the readable body before it is used, and nesting is bounded, so a
// damaged or hostile container gives an error, never a read past its end.
#include <cstdint>
#include <cstdio>

#include "container/records.h"

// Directory nesting a DOS path of 260 bytes can hold ("C:\" + "A\" ...).
constexpr int kMaxDirDepth = 128;

enum CFS_Walk_Error {
  CFS_WALK_OK = 0,
  CFS_WALK_SHORT,      // a record or count runs past the end
  CFS_WALK_BAD_ENTRY,  // an entry that is not a DOS 8.3 name, or a negative size
  CFS_WALK_BAD_SIZE,   // a content that runs past the end
  CFS_WALK_BAD_COUNT,  // more entries than the remaining bytes can hold
  CFS_WALK_BAD_KIND,
  CFS_WALK_TOO_DEEP,
  CFS_WALK_IO,       // a seek failed
  CFS_WALK_STOPPED,  // the visitor asked to stop
};

// Told about every entry in stored order; return false to stop the walk.
class CFS_Walk_Visitor {
 public:
  virtual ~CFS_Walk_Visitor() = default;
  // entry_pos: the entry's offset; the content starts 22 bytes later.
  // The visitor may read the content; the walker seeks past it afterwards.
  virtual bool File(const CFS_File_Entry& /*entry*/, int64_t /*entry_pos*/, int /*depth*/) {
    return true;
  }
  // A directory with its own entry (none for a drive root).
  virtual bool Dir(const CFS_Dir_Entry& /*entry*/, int64_t /*entry_pos*/, int /*depth*/) {
    return true;
  }
  virtual bool Dir_End(int /*depth*/) { return true; }
};

struct CFS_Walker {
  FILE* stream = nullptr;
  int64_t end = 0;  // offset just after the last body byte that may be read
  // Refuse a count larger than the bytes left can hold before reading its
  // entries. Off: read entries until one does not fit, so that a damaged
  // legacy body still shows what comes before the damage.
  bool counts_first = true;
  CFS_Walk_Visitor* visitor = nullptr;
  CFS_Walk_Error error = CFS_WALK_OK;
  int64_t error_pos = 0;
  uint32_t entries = 0;  // file and directory entries met
};

// Size of the stream (its position is kept); -1 on failure.
int64_t CFS_Stream_Size(FILE* stream);

// Walks from the kind byte to the end of the body.
bool CFS_Walk_Container(CFS_Walker* walker);
// One stored file: entry, then seek past its content.
bool CFS_Walk_File(CFS_Walker* walker, int depth);
// A directory's file count and its files; the stream then stands at the
// subdirectory count.
bool CFS_Walk_Files(CFS_Walker* walker, int depth);
// One directory content: file count, files, subdirectory count, subdirectories.
bool CFS_Walk_Dir_Content(CFS_Walker* walker, int depth);
// One subdirectory: its entry and its content.
bool CFS_Walk_Subdir(CFS_Walker* walker, int depth);

// Passing over without using: the next stored file (its entry in entry,
// when given), or the next directory content, bounded by the stream's size.
bool CFS_Pass_File(FILE* stream, CFS_File_Entry* entry);
bool CFS_Pass_Dir_Content(FILE* stream);

const char* CFS_Walk_Error_Text(CFS_Walk_Error error);
