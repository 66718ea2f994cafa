// Unprotect: the container named in Container_Path is checked whole, then
// restored into the current DOS directory, and deleted only after every
// stored file is back and on the device.
#include <string>

#include "container/container_buffers.h"
#include "container/open_container.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_durable.h"
#include "platform/dos/dos_host_leaf.h"
#include "protect/protect.h"
#include "protect/unprotect_walk.h"

namespace {

// Writer threads that fsync and link restored files while the walk goes
// on: the fsyncs of many small files overlap instead of adding up.
constexpr int kPlaceThreads = 8;

class Null_Sink final : public Message_Sink {
 public:
  void Put(const char*) override {}
};

// The container as it was opened, so that only that file is deleted: its
// stamp (with its host name), when the path still named the open file.
bool Stamp_Container(CFS_Container* c, const char* path, Dos_FileStamp* stamp) {
  Dos_FileStamp open, named;
  if (Dos_GetStreamStamp(CFS_Container_Stream(c), &open) != 0 ||
      Dos_GetFileStamp(path, &named) != 0)
    return false;
  if (open.id.dev != named.id.dev || open.id.ino != named.id.ino) return false;
  *stamp = named;
  return true;
}

// Deletes the stamped container, under whatever DOS name its host name has
// by now (the restore may have renumbered the aliases of its directory).
void Delete_Container(Op_Context& ctx, const char* path, const Dos_FileStamp* stamp) {
  std::string dir = path, dos = path;
  size_t cut = dir.find_last_of('\\');
  Dos_LeafEntry now;
  if (stamp && cut != std::string::npos) {
    dir.erase(cut == 2 ? 3 : cut);
    if (Dos_FindHostLeaf(dir.c_str(), stamp->id.host_name.c_str(), &now) == 0 &&
        now.kind == Dos_LeafKind::kFile)
      dos = dir + (dir.back() == '\\' ? "" : "\\") + now.dos_name;
  }
  Dos_Change change = Dos_Change::kNone;
  if (!stamp || Dos_DeleteIfUnchanged(dos.c_str(), *stamp, &change) != 0) {
    if (change == Dos_Change::kSize || change == Dos_Change::kMtime || change == Dos_Change::kCtime)
      ctx.Print("%s kept: it changed while it was restored.\n", path);
    else
      ctx.Print("%s kept: it could not be deleted.\n", path);
  }
}

bool Restore_Body(Restore_Walk& walk) {
  uint8_t kind = 0;
  if (!walk.Room(1) || !CFS_Read_Kind(walk.stream, &kind)) return false;
  switch (kind) {
    case CFS_KIND_FILE:
      return CFS_Restore_Files(walk, 1);
    case CFS_KIND_DRIVE:
      return CFS_Restore_Dir(walk, 0);
    case CFS_KIND_TREE:
      return CFS_Restore_Dir(walk, 1);
    default:
      return false;
  }
}

}  // namespace

int CFS_Unprotect(User_Io& io, Op_Outcome* outcome) {
  if (outcome) *outcome = Op_Outcome::kFailed;
  Op_Context ctx(io);
  const char* path = Container_Path ? Container_Path : "";
  // 21 + 50 + 1: the title keeps to the 72 columns the window shows.
  std::string title = "UnProtect Cofferlok (" + Shorten_Path(path, 50) + ")";
  if (io.messages && !io.messages->Begin(title.c_str())) return 0;
  Null_Sink none;
  CFS_Container* c =
      io.password ? CFS_Open_Container(*io.password, io.console ? *io.console : none) : nullptr;
  if (!c) {
    ctx.Print("Error openning %s for reading.\n", path);
    if (io.messages) io.messages->End();
    return 0;
  }
  Dos_FileStamp stamp;
  bool stamped = Stamp_Container(c, path, &stamp);
  std::string home;
  bool at_home = Dos_GetCwd(-1, &home) == 0;

  Dos_PlacePool pool(kPlaceThreads);
  Restore_Walk walk(ctx, c, pool);
  if (stamped) walk.container_id = &stamp.id;
  bool result = false;
  int64_t content = 0;
  if (!CFS_Container_Intact(c)) {
    // A legacy body carries no check value: a damaged one is not restored in part.
    ctx.Print("%s is damaged: nothing of it is restored.\n", path);
  } else if (Restore_Check_Names(c, ctx, &content)) {
    if (io.progress) io.progress->Total(content);
    result = Restore_Body(walk);
  }
  // Every file in place and every directory fsynced before the container
  // may go.
  walk.Leave(0);
  pool.Wait();
  if (!walk.Placed_Ok()) result = false;
  CFS_Close_Container(c);
  if (at_home) Dos_ChDir(home.c_str());

  if (ctx.aborted()) {
    ctx.Print("User Aborted...\n");
    if (outcome) *outcome = Op_Outcome::kAborted;
  } else if (result) {
    ctx.Print("Done UnProtecting %s.\n", path);
    if (walk.skipped)
      ctx.Print("%s kept: some stored files were skipped.\n", path);
    else
      Delete_Container(ctx, path, stamped ? &stamp : nullptr);
    if (outcome) *outcome = Op_Outcome::kDone;
  } else {
    ctx.Print("Error UnProtecting %s.\n", path);
  }
  if (io.progress) io.progress->Finish();
  if (io.messages) io.messages->End();
  return 1;
}
