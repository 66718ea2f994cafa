#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "container/write_behind.h"
#include "files/file_ops.h"
#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_host_leaf.h"
#include "platform/dos/dos_stream_io.h"
#include "platform/dos/dos_temp_file.h"
#include "protect/op_context.h"
#include "tree/dir_tree.h"
#include "tree/file_list.h"
#include "tree/tree_paths.h"

namespace {

// Abort is asked for every 4096 bytes; the system sees reads and writes of
// a whole block, straight between the files and the block (no stream
// buffer to copy through).
constexpr size_t kChunk = 4096;
constexpr size_t kBlock = size_t{1} << 20;

bool Same_File(const Dos_FileId& a, const Dos_FileId& b) {
  return a.dev == b.dev && a.ino == b.ino;
}

struct File_Closer {
  void operator()(FILE* f) const { fclose(f); }
};

enum class Step { kContinue, kStop };

// The copy takes the source's host name ("My Long Name.txt"), not its DOS
// alias: what is in the target's way is the entry of that name, or one DOS
// could not tell from it (a twin in case), never whatever the alias names there.
Step Copy_One(Op_Context& ctx, const std::string& source, const char* name,
              const std::string& target_dir, const std::string& target, char* block) {
  Dos_FileId source_id;
  int err = Dos_GetFileId(source.c_str(), &source_id);
  bool source_known = err == 0;
  Dos_FileId old_id;
  bool exists = false;
  bool read_only = false;
  Dos_LeafEntry in_the_way;
  if (source_known &&
      Dos_FindHostLeaf(target_dir.c_str(), source_id.host_name.c_str(), &in_the_way) == 0 &&
      in_the_way.kind != Dos_LeafKind::kNone) {
    // A directory, a link or the like is never written over, nor twinned.
    if (in_the_way.kind != Dos_LeafKind::kFile) {
      ctx.Print("Error opening %s for writing: %s.\n", target.c_str(),
                Dos_Cause(kDosAccessDenied, target.c_str()));
      return Step::kStop;
    }
    exists = true;
    old_id = in_the_way.id;
    read_only = (in_the_way.attrib & kDosAttrReadOnly) != 0;
  }
  if (exists && Same_File(source_id, old_id)) {
    ctx.Print("\n%s is %s itself: not copied.\n", target.c_str(), name);
    return Step::kContinue;
  }
  if (exists) {
    ctx.Print("\nFile Exists, OverWrite? (y/N)");
    int answer = ctx.Ask();
    if (answer < 0) return Step::kStop;
    if (answer == 0) {
      ctx.Print(" ... skipping\n");
      return Step::kContinue;
    }
  }
  std::unique_ptr<FILE, File_Closer> in(
      source_known ? Dos_FOpen(source.c_str(), "rb", source_id, &err) : nullptr);
  if (!in) {
    ctx.Print("Error opening %s for reading: %s.\n", name, Dos_Cause(err, source.c_str()));
    return Step::kStop;
  }
  setvbuf(in.get(), nullptr, _IONBF, 0);
  // DOS does not open a read-only file for writing; the rename into place
  // would not ask.
  Dos_TempFile out;
  err = read_only ? kDosAccessDenied : out.Create(target_dir.c_str(), source_id.host_name.c_str());
  FILE* out_stream = err == 0 ? out.Stream() : nullptr;
  if (!out_stream) {
    ctx.Print("Error opening %s for writing: %s.\n", target.c_str(),
              Dos_Cause(err ? err : kDosNoMemory, target.c_str()));
    return Step::kStop;
  }
  setvbuf(out_stream, nullptr, _IONBF, 0);
  // The device writes while the copy goes on, so the sync at the end is short.
  CFS_Write_Behind behind;
  behind.Attach(out_stream);
  off_t written = 0;
  struct stat st {};
  off_t remaining = fstat(fileno(in.get()), &st) == 0 ? st.st_size : 0;
  while (remaining > 0) {
    size_t want = static_cast<size_t>(std::min<off_t>(remaining, kBlock));
    for (size_t polled = 0; polled < want; polled += kChunk)
      if (ctx.Poll()) return Step::kStop;  // out's destructor drops the temporary
    size_t got = Dos_FRead(block, want, in.get());
    // Short only at the end of the file; anything else is an error.
    if (got < want && (ferror(in.get()) || !feof(in.get()))) {
      ctx.Print("Error reading(from %s): %s.\n", name, Dos_Cause(Dos_LastError()));
      return Step::kStop;
    }
    if (got > 0 && Dos_FWrite(block, got, out_stream) != got) {
      ctx.Print("Error writing %s: %s.\n", target.c_str(),
                Dos_Cause(Dos_LastError(), target.c_str()));
      return Step::kStop;
    }
    written += static_cast<off_t>(got);
    behind.Wrote(written);
    if (got < want) break;  // the file became shorter: what is there is copied
    remaining -= static_cast<off_t>(got);
  }
  // Only the file the user agreed to overwrite is replaced.
  if (int commit_error = out.Commit(exists ? &old_id : nullptr)) {
    ctx.Print("Error writing %s: %s.\n", target.c_str(), Dos_Cause(commit_error, target.c_str()));
    return Step::kStop;
  }
  ctx.Print("Done.\n");
  return Step::kContinue;
}

}  // namespace

void CFS_Copy_Chosen(Sel_List* source, Sel_List* target, User_Io& io) {
  Op_Context ctx(io);
  auto* from = source ? static_cast<DT_Node*>(source->dir) : nullptr;
  auto* to = target ? static_cast<DT_Node*>(target->dir) : nullptr;
  char from_path[kPathSize] = "";
  char to_path[kPathSize] = "";
  if (from && !DT_makepath(from, from_path)) from_path[0] = 0;
  if (to && !DT_makepath(to, to_path)) to_path[0] = 0;
  std::string title = "Copy File(s) to " + File_Op_Title_Path(to_path);
  if (io.messages && !io.messages->Begin(title.c_str())) return;
  if (ctx.Poll()) {
    ctx.Print("User Aborted...\n");
  } else if (from && to && source->files) {
    std::unique_ptr<char[]> block(new char[kBlock]);
    DT_ChangeDir(from_path);
    std::string prefix = Join_Dos_Path(to_path, "");
    bool stopped = false;
    for (int i = 0; i < source->count && !stopped; ++i) {
      const char* name = source->files[i]->name;
      ctx.Print("Copying %s...", name);
      if (Copy_One(ctx, Join_Dos_Path(from_path, name), name, to_path, prefix + name,
                   block.get()) == Step::kStop) {
        ctx.Print("User Aborted...\n");
        stopped = true;
      }
    }
    if (!stopped) ctx.Print("Done...\n");
  }
  if (io.messages) io.messages->End();
}
