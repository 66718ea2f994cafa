#pragma once
// The restore walk of Unprotect: the stored tree is rebuilt below the
// current DOS directory in stored order, each file written whole through a
// temporary beside its target and put in place only when it is complete.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "container/records.h"
#include "platform/dos/dos_durable.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_host_leaf.h"
#include "platform/dos/dos_place_pool.h"
#include "protect/op_context.h"

struct CFS_Container;

// What stood in a directory before the walk wrote into it, read once: only
// that is asked about, never what the walk itself put there.
struct Restore_Level {
  std::vector<Dos_LeafEntry> entries;
  std::vector<bool> used;  // replaced or skipped: not met again
  std::unordered_map<std::string, size_t> by_host, by_key, by_dos;
  // The entry met by host name, by a name DOS takes for the same (letter
  // case), or, with by_dos_name, by the stored DOS name; null for none.
  Dos_LeafEntry* Find(const std::string& host, const char* dos_name, bool by_dos_name);
  void Use(const Dos_LeafEntry* entry);

  // The directory itself, held open (checked once by device and inode):
  // files are made relative to it, never by a path again.
  std::unique_ptr<Dos_HeldDir> held;
  std::string host_dir;                     // its host path, for the layer
  std::string dos;                          // its DOS path, for the messages
  std::shared_ptr<Dos_PlacePool::Dir> dir;  // its new files, in the pool
};

struct Restore_Walk {
  Restore_Walk(Op_Context& context, CFS_Container* container, Dos_PlacePool& pool);
  ~Restore_Walk() { Leave(0); }
  Restore_Walk(const Restore_Walk&) = delete;
  Restore_Walk& operator=(const Restore_Walk&) = delete;
  // Leaves the directories below depth `keep`: each is fsynced once its
  // last file is in place.
  void Leave(size_t keep);
  // False once a file handed to the pool failed; its line is printed once.
  bool Placed_Ok();
  // The host name kept for the entry just read ("" when the container
  // keeps none).
  std::string Next_Host();
  // True when n more bytes of the body can be read from here.
  bool Room(int64_t n) const;

  Op_Context& ctx;
  FILE* stream;
  int64_t end;  // the body's end
  const std::vector<std::string>& hosts;
  size_t next_host = 0;
  const Dos_FileId* container_id = nullptr;  // the container itself, when known
  bool skipped = false;                      // a stored file was left out
  std::vector<Restore_Level> levels;         // the current directory's last
  Dos_PlacePool& pool;                       // puts new files in place
  bool pool_failed = false;                  // and its failure was told
  std::unique_ptr<char[]> small_buffer;      // the buffer of every small file's stream
};

// depth 0 restores into the current directory; depth 1 or more first reads
// a directory entry, makes (or finds) that directory and enters it, and
// stays in it on success. True on success.
bool CFS_Restore_Dir(Restore_Walk& walk, int depth);
// `count` consecutive stored files; true when all were restored or skipped.
bool CFS_Restore_Files(Restore_Walk& walk, int count);
// One stored file, restored or skipped; true on either.
bool CFS_Restore_File(Restore_Walk& walk);
// The content that follows `entry`, into a new file of the current
// directory under the host name `leaf`. replace: the file the user agreed
// to overwrite. True when the file is in place and durable.
bool CFS_Write_Restored(Restore_Walk& walk, const CFS_File_Entry& entry, const std::string& leaf,
                        const Dos_FileId* replace);

// "Error writing <target>: <cause>.", the cause in the target's directory
// `dir` (both DOS paths).
void Restore_Write_Failed(Op_Context& ctx, const std::string& target, const std::string& dir,
                          int err);

// Null when an entry of that DOS name and host name may be restored, else
// the line that refuses it (one %s, the DOS name).
const char* Restore_Name_Refusal(const char* dos_name, const std::string& host);
// Before anything is written: the stored tree is checked by the rule verify
// uses (container/restorable.h), as restored into the current directory,
// each refusal printed; *content gets the size of all stored contents.
// False when an entry is refused or the body cannot be walked.
bool Restore_Check_Names(CFS_Container* container, Op_Context& ctx, int64_t* content);
