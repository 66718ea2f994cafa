#include <cctype>
#include <cstring>

#include "container/container_buffers.h"
#include "container/container_writer.h"
#include "platform/dos/dos_errors.h"
#include "protect/protect_run.h"
#include "tree/tree_paths.h"

bool CFS_Outside_Tree(const Protect_Run& run, DT_Node* node) {
  if (!Container_Path) return false;
  std::string dir = Protect_Container_Dir(run);
  if (dir.empty()) return false;
  dir[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(dir[0])));
  DT_Node* lookup = DT_Lookup_Root;
  DT_Node* found = DT_FindPath(dir.c_str());
  DT_Lookup_Root = lookup;
  if (!found) return false;
  for (DT_Node* n = found; n; n = n->parent)
    if (n == node) return false;
  return true;
}

bool CFS_Create_Tree_Container(Protect_Run& run, Sel_List* selection, char* dir_buffer,
                               Dos_FileId* replace, bool* replacing) {
  auto* node = static_cast<DT_Node*>(selection->dir);
  *replacing = false;
  if (!DT_makepath(node, dir_buffer)) return false;
  DT_ChangeDir(dir_buffer);
  size_t len = std::strlen(dir_buffer);
  if (len > 0 && dir_buffer[len - 1] != '\\' && len + 1 < static_cast<size_t>(kPathSize))
    std::strcat(dir_buffer, "\\");
  if (!CFS_Outside_Tree(run, node)) {
    run.ctx.Print("Error: Can't save CLF in directory or in a sub-directory\n");
    run.ctx.Print("       that is protected.\n");
    return false;
  }
  // The key derivation runs while the question waits and the tree is walked.
  run.early.Start(CFS_Pass_Buffer);
  if (Protect_Ask_Overwrite(run, replacing, replace) <= 0) return false;
  if (int err = Protect_Create_Container(run)) {
    run.ctx.Print("Error openning %s for writing: %s.\n", Container_Path,
                  Dos_Cause(err, Container_Path));
    return false;
  }
  run.out = run.container.stream();
  return true;
}

bool CFS_Begin_Tree_Container(Protect_Run& run) {
  if (CFS_Begin_Container(run.out, CFS_Pass_Buffer, &run.early)) return true;
  run.container.Discard();
  run.out = nullptr;
  run.ctx.Print("Error openning %s for writing: %s.\n", Container_Path, Protect_Write_Cause(run));
  return false;
}

int CFS_Protect_Dir(Sel_List* selection, User_Io& io, const Protect_Options& options,
                    Op_Outcome* outcome) {
  Protect_Run run(io, options);
  run.ctx.Clear_Abort();
  auto* node = selection ? static_cast<DT_Node*>(selection->dir) : nullptr;
  char path[kPathSize];
  if (!node || !Container_Path || !DT_makepath(node, path)) {
    Protect_Finish(run, Op_Outcome::kFailed, outcome);
    return 0;
  }
  std::string title = "Protect Directory (" + Join_Dos_Path(Shorten_Path(path, 48), "*.*") + ")";
  if (!Protect_Begin(run, title)) {
    Protect_Finish(run, Op_Outcome::kFailed, outcome);
    return 0;
  }
  auto finish = [&](Op_Outcome result, int value) {
    Protect_End(run, result, outcome);
    DT_GoTo(Home_Path);
    return value;
  };
  if (!Protect_Allowed(run, path)) return finish(Op_Outcome::kFailed, 0);
  char dir[kPathSize];
  Dos_FileId replace;
  bool replacing = false;
  if (!CFS_Create_Tree_Container(run, selection, dir, &replace, &replacing))
    return finish(run.ctx.aborted() ? Op_Outcome::kAborted : Op_Outcome::kFailed, 0);
  if (run.ctx.Poll()) {
    run.ctx.Print("User Aborted...\n");
    run.container.Discard();
    run.ctx.Print("Deleting %s.\n", Container_Path);
    return finish(Op_Outcome::kAborted, 0);
  }
  if (Progress_Sink* progress = io.progress) {
    progress->Total(Protect_Tree_Bytes(node, false));
  }
  if (!CFS_Begin_Tree_Container(run)) return finish(Op_Outcome::kFailed, 0);
  if (std::strlen(path) == 3) {
    CFS_Write_Kind(run.out, CFS_KIND_DRIVE);
  } else {
    CFS_Write_Kind(run.out, CFS_KIND_TREE);
    if (!CFS_Write_Dir_Entry_Of(run, path)) {
      run.container.Discard();
      run.ctx.Print("Error writing to %s: %s.\n", Container_Path, Protect_Write_Cause(run));
      run.ctx.Print("Deleting %s.\n", Container_Path);
      return finish(Op_Outcome::kFailed, 0);
    }
  }
  int result = CFS_Write_Dir_Content(run, node, 0) ? 1 : 0;
  if (!result || run.ctx.Poll()) {
    run.ctx.Print(run.ctx.aborted() ? "User Aborted...\n" : "Error protecting directory.\n");
    run.ctx.Print("Deleting %s.\n", Container_Path);
    run.container.Discard();
    return finish(run.ctx.aborted() ? Op_Outcome::kAborted : Op_Outcome::kFailed, 0);
  }
  // Nothing is deleted before the container is in place and reads back.
  if (!Protect_Commit(run, replacing ? &replace : nullptr)) {
    run.ctx.Print("Error protecting directory.\n");
    return finish(Op_Outcome::kFailed, result);
  }
  run.ctx.Clear_Abort();
  bool deleted = options.keep || CFS_Delete_Tree(run, node, true);
  run.ctx.Print("Done Protecting %s.\n", Container_Path);
  Op_Outcome done = deleted             ? Op_Outcome::kDone
                    : run.ctx.aborted() ? Op_Outcome::kAborted
                                        : Op_Outcome::kFailed;
  done = Protect_Tell_Kept(run, done);
  // The disk has changed under the trees.
  if (!options.keep) DT_FreeAll();
  return finish(done, result);
}
