#include "protect/protect_run.h"

#include <stdio_ext.h>
#include <strings.h>

#include <cerrno>
#include <new>

#include "container/cipher.h"
#include "container/container_buffers.h"
#include "container/container_check.h"
#include "container/container_writer.h"
#include "container/prefetch.h"
#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_host_leaf.h"

bool Protect_Begin(Protect_Run& run, const std::string& title) {
  Message_Sink* sink = run.ctx.io().messages;
  // Without a sink there is no report to refuse, so the run goes on.
  return !sink || sink->Begin(title.c_str());
}

void Protect_Finish(Protect_Run& run, Op_Outcome outcome, Op_Outcome* out) {
  if (Progress_Sink* progress = run.ctx.io().progress) progress->Finish();
  if (out) *out = outcome;
}

void Protect_End(Protect_Run& run, Op_Outcome outcome, Op_Outcome* out) {
  if (Message_Sink* sink = run.ctx.io().messages) sink->End();
  Protect_Finish(run, outcome, out);
}

std::string Protect_Container_Dir(const Protect_Run& run) {
  if (!run.options.container_leaf.empty()) return run.options.container_dir;
  std::string dir = Container_Path ? Container_Path : "";
  size_t last = dir.rfind('\\');
  if (last == std::string::npos) return "";
  dir.resize(last == 2 ? 3 : last);
  return dir;
}

int Protect_Create_Container(Protect_Run& run) {
  const Protect_Options& o = run.options;
  if (o.container_leaf.empty()) return run.container.Create(Container_Path);
  return run.container.Create(o.container_dir.c_str(), o.container_leaf.c_str());
}

namespace {

// What a container named by its host name would meet: that name, or one DOS
// cannot tell from it. False when the folder cannot be read.
bool Leaf_In_The_Way(const Protect_Run& run, Dos_LeafEntry* found) {
  const Protect_Options& o = run.options;
  return Dos_FindHostLeaf(o.container_dir.c_str(), o.container_leaf.c_str(), found) == 0;
}

}  // namespace

bool Protect_Container_Is(const Protect_Run& run, const std::string& source) {
  if (run.options.container_leaf.empty())
    return Container_Path && strcasecmp(source.c_str(), Container_Path) == 0;
  Dos_LeafEntry found;
  Dos_FileId id;
  return Leaf_In_The_Way(run, &found) && found.kind == Dos_LeafKind::kFile &&
         Dos_GetFileId(source.c_str(), &id) == 0 && id.dev == found.id.dev &&
         id.ino == found.id.ino;
}

// Three names and the count still fit the message window above its closing wait.
constexpr size_t kKeptRecalled = 3;

void Protect_Keep(Protect_Run& run, const std::string& path) {
  if (run.kept_first.size() < kKeptRecalled) run.kept_first.push_back(path);
  ++run.kept;
}

Op_Outcome Protect_Tell_Kept(Protect_Run& run, Op_Outcome outcome) {
  for (const std::string& path : run.kept_first) run.ctx.Print("Still on disk: %s\n", path.c_str());
  if (run.kept > static_cast<int>(run.kept_first.size()))
    run.ctx.Print("... and %d more.\n", run.kept - static_cast<int>(run.kept_first.size()));
  if (run.kept == 1)
    run.ctx.Print("1 file was not protected and is still on disk (see above).\n");
  else if (run.kept > 1)
    run.ctx.Print("%d files were not protected and are still on disk (see above).\n", run.kept);
  return run.kept > 0 && outcome == Op_Outcome::kDone ? Op_Outcome::kFailed : outcome;
}

int Protect_Ask_Overwrite(Protect_Run& run, bool* exists, Dos_FileId* replace) {
  *exists = false;
  bool read_only = false;
  bool have_id = false;
  if (run.options.container_leaf.empty()) {
    Dos_FindRec rec;
    if (Dos_FindFirst(Container_Path, kSearchAll, &rec) != 0) return 1;
    read_only = rec.attrib & kDosAttrReadOnly;
    have_id = Dos_FindId(&rec, replace) == 0;
    Dos_FindClose(&rec);
  } else {
    Dos_LeafEntry found;
    bool looked = Leaf_In_The_Way(run, &found);
    if (looked && found.kind == Dos_LeafKind::kNone) return 1;
    // A directory or a link of the name is never written over, nor twinned.
    if (!looked || found.kind != Dos_LeafKind::kFile) {
      run.ctx.Print("Error openning %s for writing.\n", Container_Path);
      return 0;
    }
    read_only = found.attrib & kDosAttrReadOnly;
    have_id = true;
    *replace = found.id;
  }
  *exists = true;
  run.ctx.Print("Warning:\n%s already exists,OverWrite?\n", Container_Path);
  int answer = run.ctx.Ask();
  if (answer < 0) return -1;
  if (answer == 0) {
    run.ctx.Print("Aborting Protection.\n");
    return 0;
  }
  // As in DOS, a read-only file cannot be written over.
  if (read_only || !have_id) {
    run.ctx.Print("Error openning %s for writing: %s.\n", Container_Path,
                  Dos_Cause(kDosAccessDenied, Container_Path));
    return 0;
  }
  return 1;
}

ssize_t Protect_Container::Put(void* self, const char* data, size_t n) {
  auto* box = static_cast<Protect_Container*>(self);
  if (int err = box->temp_.Write(data, n)) {
    if (!box->error_) box->error_ = err;
    errno = EIO;
    return -1;
  }
  box->written_ += static_cast<int64_t>(n);
  box->behind_.Wrote(box->written_);
  return static_cast<ssize_t>(n);
}

// Only where the stream stands is asked (the writer checks its position).
int Protect_Container::Seek(void* self, off64_t* offset, int whence) {
  auto* box = static_cast<Protect_Container*>(self);
  // With 4096 bytes written, a move by 0 from the current place and a move to absolute 4096 both
  // give 4096; other moves fail with EINVAL.
  if ((whence == SEEK_CUR && *offset == 0) || (whence == SEEK_SET && *offset == box->written_)) {
    *offset = box->written_;
    return 0;
  }
  errno = EINVAL;
  return -1;
}

int Protect_Container::Create(const char* path) {
  return Open(path, nullptr);
}

int Protect_Container::Create(const char* dos_dir, const char* leaf) {
  return Open(dos_dir, leaf);
}

int Protect_Container::Open(const char* where, const char* leaf) {
  Discard();
  if (!buffer_) buffer_.reset(new (std::nothrow) char[kBulkBuffer]);
  if (!buffer_) return kDosNoMemory;
  if (int err = leaf ? temp_.Create(where, leaf) : temp_.Create(where)) return err;
  written_ = 0;
  error_ = 0;
  behind_.Attach_Fd(temp_.Fd(), 0);
  cookie_io_functions_t io = {nullptr, Put, Seek, nullptr};
  stream_ = fopencookie(this, "wb", io);
  if (!stream_ || setvbuf(stream_, buffer_.get(), _IOFBF, kBulkBuffer) != 0) {
    Discard();
    return kDosNoMemory;
  }
  return 0;
}

void Protect_Container::Close_Stream() {
  if (!stream_) return;
  __fpurge(stream_);  // what was not written yet is dropped with the rest
  std::fclose(stream_);
  stream_ = nullptr;
}

int Protect_Container::Commit(const Dos_FileId* replace, uint32_t entries) {
  if (!stream_) return kDosInvalidHandle;
  bool finished = CFS_Finish_Container(stream_);
  // What is still buffered goes out at the close; a failed write shows in
  // the temporary's commit too.
  finished = std::fclose(stream_) == 0 && finished;
  stream_ = nullptr;
  if (!finished) {
    Discard();
    // A write the stream made itself failed in the layer before the temporary.
    int err = error_ ? error_ : Dos_LastError();
    return err ? err : kDosWriteFault;
  }
  int fd = temp_.Fd();
  auto check = [entries, fd](FILE* on_disk) {
    // The device is read well ahead of the check, which meets cached pages.
    CFS_Prefetch ahead;
    ahead.Start_Fd(fd);
    CFS_Check_Result result;
    return CFS_Check_Container(on_disk, &result) && result.entries == entries;
  };
  int err = temp_.Commit(replace, check);
  CFS_Forget_Container();
  return err;
}

void Protect_Container::Discard() {
  // Create calls this on a fresh object too, so it has to work with no stream open.
  if (stream_) {
    CFS_Abandon_Container();
    CFS_Forget_Container();
  }
  Close_Stream();
  temp_.Abort();
}

bool Protect_Commit(Protect_Run& run, const Dos_FileId* replace) {
  int err = run.container.Commit(replace, run.entries);
  run.out = nullptr;
  if (err == 0) return true;
  if (err == kDosDataError)
    run.ctx.Print("Error: %s does not read back as it was written.\n", Container_Path);
  else if (err == kDosFileExists || err == kDosFileNotFound)
    run.ctx.Print("Error: %s appeared or changed meanwhile; it is left as it is.\n",
                  Container_Path);
  else
    run.ctx.Print("Error writing to %s: %s.\n", Container_Path, Dos_Cause(err, Container_Path));
  return false;
}

const char* Protect_Write_Cause(const Protect_Run& run) {
  int err = run.container.error();
  return Dos_Cause(err ? err : Dos_LastError(), Container_Path);
}
