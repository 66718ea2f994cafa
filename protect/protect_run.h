#pragma once
// The pieces Protect File and Protect Directory share: what one run keeps
// (its report, the new container, what was stored and must be checked
// before it is deleted) and the writers and deleters that work on it.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "container/container_writer.h"
#include "container/records.h"
#include "container/write_behind.h"
#include "platform/dos/dos_durable.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_temp_file.h"
#include "protect/op_context.h"
#include "protect/protect.h"
#include "tree/dir_tree.h"

// Every attribute bit a search can ask for (volume labels never come).
constexpr uint8_t kSearchAll = 0x37;
// Reads and writes of the bulk go to the system in pieces this large.
constexpr size_t kBulkBuffer = 1u << 20;

// A file the search found: its record, its identity, and whether it is too
// large for a container (its host size, which the record cannot hold).
struct Found_File {
  Dos_FindRec rec;
  Dos_FileId id;
  bool too_large = false;
  // The statx before the read, relative to the held directory; the read
  // is checked against it, and so is the deletion.
  Dos_HeldFile file;
  bool stamped = false;
};

// A stored file as it was read, so that only that file, unchanged, goes.
struct Stored_Source {
  std::string name;  // DOS name, as the report showed it
  Dos_FileStamp stamp;
};

// A directory whose files were written: where it was found, which files
// were stored, and the names already told as left out (too large, links
// and the like), so that its deletion finds it and them again by identity.
struct Stored_Dir {
  Dos_DirRef ref;
  std::vector<Stored_Source> files;
  std::set<std::string> told;  // host names
};

// The container being written: a temporary in its target directory behind
// a stream with a large buffer, whose writes reach the disk through the DOS
// layer's calls (so a full disk can be made to happen anywhere), put under
// its name only when complete and checked.
class Protect_Container {
 public:
  // 0 or the DOS error of the creation: by DOS path, or by host name in a
  // DOS folder.
  int Create(const char* path);
  int Create(const char* dos_dir, const char* leaf);
  FILE* stream() const { return stream_; }
  // Ends the container (trailer, check value), then commits it: fsynced,
  // read back and checked to hold `entries` entries, renamed into place
  // (over `replace` only), directory fsynced. 0 or a DOS error; on an error
  // the temporary is gone and the target is as it was.
  int Commit(const Dos_FileId* replace, uint32_t entries);
  // Drops the temporary; the target is untouched.
  void Discard();
  bool active() const { return temp_.active(); }
  // The DOS error of the first failed write (0: none), for the message.
  int error() const { return error_; }

 private:
  int Open(const char* where, const char* leaf);  // leaf null: where is the DOS path
  static ssize_t Put(void* self, const char* data, size_t n);
  static int Seek(void* self, off64_t* offset, int whence);
  void Close_Stream();

  std::unique_ptr<char[]> buffer_;  // outlives the stream (declared first)
  Dos_TempFile temp_;
  FILE* stream_ = nullptr;
  int64_t written_ = 0;  // bytes handed to the temporary
  int error_ = 0;
  CFS_Write_Behind behind_;
};

struct Protect_Run {
  Protect_Run(User_Io& io, const Protect_Options& given) : ctx(io), options(given) {}
  Op_Context ctx;
  const Protect_Options& options;
  Protect_Container container;
  CFS_Early_Keys early;  // the container's keys, derived while the sources are walked
  FILE* out = nullptr;   // the container's stream while it is written
  uint32_t entries = 0;  // entries written, for the read-back check
  std::unique_ptr<char[]> read_buffer;  // the sources' stream buffer, reused
  // The directories written, by path (DT_makepath form), with their
  // stored files in order.
  std::map<std::string, Stored_Dir> stored;
  std::string dir;          // the directory whose files are being written
  Dos_HeldDir held;         // that directory, open: its files are read by leaf name
  bool error_told = false;  // a read or write error line was printed
  int kept = 0;             // things asked for and left readable on disk, each named
  // The first few of them, named again at the end, where a message window
  // that has scrolled still shows them.
  std::vector<std::string> kept_first;
};

// The report opens under the title: false when the sink cannot have it.
bool Protect_Begin(Protect_Run& run, const std::string& title);
// Every end: the progress is over and the outcome told; End also closes
// the report.
void Protect_Finish(Protect_Run& run, Op_Outcome outcome, Op_Outcome* out);
void Protect_End(Protect_Run& run, Op_Outcome outcome, Op_Outcome* out);

// The DOS folder the container goes in ("C:\" for a root).
std::string Protect_Container_Dir(const Protect_Run& run);
// Creates the container's temporary where Container_Path or the options
// put it.
int Protect_Create_Container(Protect_Run& run);
// Whether the container would replace the file `source` (a DOS path).
bool Protect_Container_Is(const Protect_Run& run, const std::string& source);
// After the overwrite question: -1 stop (Esc), 0 answered n (told), 1 go
// on; *exists and *replace tell what may be replaced.
int Protect_Ask_Overwrite(Protect_Run& run, bool* exists, Dos_FileId* replace);
// Why a write of the container failed, for its message ("the disk is full").
const char* Protect_Write_Cause(const Protect_Run& run);
// Commits the container and says why when it cannot: true when it is in
// place.
bool Protect_Commit(Protect_Run& run, const Dos_FileId* replace);

// The directory whose files are written next: where it is, and (with
// `tell_unstorable`) a line for each link, pipe, socket or device in it.
// false when it cannot be found.
bool Protect_Note_Dir(Protect_Run& run, const std::string& dir_path, bool tell_unstorable);
// Links, pipes, sockets and devices are never followed, stored or deleted:
// true (and the line that names it, counted as kept) for one of them.
bool Protect_Tell_Unstorable(Protect_Run& run, const std::string& dir_path,
                             const Dos_HostEntry& entry);
// After "Done Protecting": the count of what stays readable, when there is
// any, and the outcome that goes with it.
Op_Outcome Protect_Tell_Kept(Protect_Run& run, Op_Outcome outcome);
// Counts `path` (a DOS path, or a host name in its DOS folder) among what
// stays readable on disk; its own line has been printed.
void Protect_Keep(Protect_Run& run, const std::string& path);

// A drive's whole host file system, or a directory holding this program,
// is refused (told): false then.
bool Protect_Allowed(Protect_Run& run, const char* dir_path);
// The host folder of the running program ("" when unknown); tests set it.
const std::string& Protect_Program_Folder();
void Protect_Set_Program_Folder(const std::string& host_dir);

// The files (not directories) a search of pattern finds in the directory,
// in search order; false when the search itself failed.
bool Protect_Find_Files(const std::string& dir, const char* pattern,
                        std::vector<Found_File>* files);
// The same for *.* in a held directory, each file stamped by one statx
// relative to it; false (the DOS error set) when it cannot be listed or is
// not the directory held any more.
bool Protect_Walk_Files(Dos_HeldDir& held, std::vector<Found_File>* files);
// What the progress line counts: the bytes that would be stored.
int64_t Protect_Bytes_Of(const std::vector<Found_File>& files);
int64_t Protect_Tree_Bytes(DT_Node* node, bool with_siblings);

// The writers, relative to the current directory; true on success.
int CFS_Count_Files(const std::vector<Found_File>& files);
bool CFS_Write_Files(Protect_Run& run, const std::vector<Found_File>& files);
bool CFS_Write_File(Protect_Run& run, const Found_File& file);
bool CFS_Write_Dir_Content(Protect_Run& run, DT_Node* node, int depth);
// The directory's own entry, from a search made inside it.
bool CFS_Write_Dir_Entry_Of(Protect_Run& run, const char* dir_path);
// One file's content: 4096-byte chunks, a poll before each.
enum class Copy_Result { kDone, kReadError, kWriteError, kStopped };
Copy_Result CFS_Copy_Content(Protect_Run& run, FILE* source, int32_t size);

// The deleters: only what was stored, only when unchanged, each found by
// the file it was when it was read; they go on past what must stay and
// name it. With `node` (Protect Directory) what else is left in the
// directory is named too. false only after an abort.
bool CFS_Delete_Files(Protect_Run& run, const std::string& dir, DT_Node* node);
bool CFS_Delete_Tree(Protect_Run& run, DT_Node* node, bool top);

// Protect Directory's container: created in the target directory, its
// keys being derived, or false (told).
bool CFS_Create_Tree_Container(Protect_Run& run, Sel_List* selection, char* dir_buffer,
                               Dos_FileId* replace, bool* replacing);
bool CFS_Outside_Tree(const Protect_Run& run, DT_Node* node);
// After the walk of sizes: the container's password block, with the keys
// derived meanwhile; false (told, the temporary gone) when it fails.
bool CFS_Begin_Tree_Container(Protect_Run& run);
