#include <strings.h>

#include <cstring>

#include "container/container_buffers.h"
#include "container/container_writer.h"
#include "platform/dos/dos_errors.h"
#include "protect/protect_run.h"
#include "tree/file_list.h"
#include "tree/tree_paths.h"

namespace {

const char* Chosen_Name(const Sel_List* selection) {
  // An empty name instead of null lets the title be built; the selection is refused once the
  // report can show the error.
  if (!selection || !selection->files || selection->count <= 0 || !selection->files[0]) return "";
  return selection->files[0]->name;
}

}  // namespace

int CFS_Protect_File(Sel_List* selection, User_Io& io, const Protect_Options& options,
                     Op_Outcome* outcome) {
  Protect_Run run(io, options);
  run.ctx.Clear_Abort();
  auto* node = selection ? static_cast<DT_Node*>(selection->dir) : nullptr;
  const char* name = Chosen_Name(selection);
  char path[kPathSize] = "";
  if (node && !DT_makepath(node, path)) path[0] = 0;
  size_t name_len = std::strlen(name);
  // 14 + 56 - name + 1 + name + 1: the title keeps to 72 columns.
  std::string title =
      "Protect File (" + Join_Dos_Path(Shorten_Path(path, 56 - name_len), name) + ")";
  if (!Protect_Begin(run, title)) {
    Protect_Finish(run, Op_Outcome::kFailed, outcome);
    return 0;
  }
  auto finish = [&](Op_Outcome result, int value) {
    Protect_End(run, result, outcome);
    DT_GoTo(Home_Path);
    return value;
  };
  if (!name[0] || !path[0] || !Container_Path) {
    run.ctx.Print("Error Invalid file selection\n");
    Protect_End(run, Op_Outcome::kFailed, outcome);
    return 0;
  }
  bool created = false;
  bool result = false;
  if (!run.ctx.Poll()) {
    std::string dir = Join_Dos_Path(path, "");
    DT_ChangeDir(dir.c_str());
    std::string source = dir + name;
    if (Protect_Container_Is(run, source)) {
      run.ctx.Print(
          "Error: attempted to protect file:%s\n as %s\nYou cannot Protect a file under its "
          "original name.\n",
          source.c_str(), Container_Path);
      return finish(Op_Outcome::kFailed, 0);
    }
    std::vector<Found_File> files;
    if (!Protect_Find_Files(path, name, &files) || files.empty()) {
      run.ctx.Print("Error Invalid file selection\n");
      return finish(Op_Outcome::kFailed, 0);
    }
    if (files[0].too_large) {
      run.ctx.Print("%s is 2 GB or larger: a Cofferlok file cannot hold it; kept.\n",
                    source.c_str());
      return finish(Op_Outcome::kFailed, 0);
    }
    files.resize(1);
    bool replacing = false;
    Dos_FileId replace;
    run.early.Start(CFS_Pass_Buffer);
    int go = Protect_Ask_Overwrite(run, &replacing, &replace);
    if (go < 0) return finish(Op_Outcome::kAborted, 0);
    if (go == 0) return finish(Op_Outcome::kFailed, 0);
    if (int err = Protect_Create_Container(run)) {
      run.ctx.Print("Error openning %s for writing: %s.\n", Container_Path,
                    Dos_Cause(err, Container_Path));
      return finish(Op_Outcome::kFailed, 0);
    }
    created = true;
    run.out = run.container.stream();
    if (!run.ctx.Poll()) {
      if (Progress_Sink* progress = io.progress) {
        progress->Total(Protect_Bytes_Of(files));
      }
      run.dir = path;
      if (!CFS_Begin_Container(run.out, CFS_Pass_Buffer, &run.early)) {
        run.ctx.Print("Error writing to %s: %s.\n", Container_Path, Protect_Write_Cause(run));
        run.error_told = true;
      } else {
        CFS_Write_Kind(run.out, CFS_KIND_FILE);
        result = Protect_Note_Dir(run, path, false) && CFS_Write_Files(run, files);
      }
    }
    if (!run.ctx.aborted() && result) {
      // The source goes only once its container is in place and reads back.
      if (!Protect_Commit(run, replacing ? &replace : nullptr))
        return finish(Op_Outcome::kFailed, 1);
      run.ctx.Print("Done Protecting %s.\n", Container_Path);
      bool deleted = options.keep || CFS_Delete_Files(run, path, nullptr);
      Op_Outcome done = deleted             ? Op_Outcome::kDone
                        : run.ctx.aborted() ? Op_Outcome::kAborted
                                            : Op_Outcome::kFailed;
      return finish(Protect_Tell_Kept(run, done), 1);
    }
  }
  if (run.ctx.aborted()) {
    run.ctx.Print("User Aborted...\n");
    if (created) {
      run.container.Discard();
      run.ctx.Print("%s Deleted.\n", Container_Path);
    }
    return finish(Op_Outcome::kAborted, 1);
  }
  // A read or write error: the incomplete container goes, the source stays.
  if (!run.error_told) run.ctx.Print("Error reading.\n");
  run.ctx.Print("Deleting %s.\n", Container_Path);
  run.container.Discard();
  return finish(Op_Outcome::kFailed, 1);
}
