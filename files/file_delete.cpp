#include <cstring>

#include "files/file_ops.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_find.h"
#include "protect/op_context.h"
#include "tree/dir_tree.h"
#include "tree/file_list.h"
#include "tree/tree_paths.h"

namespace {

// Deletes the entry a search finds under the path, and only while the path
// still names it: a name that came to mean another file is not touched.
bool Delete_Found(const std::string& path) {
  Dos_FindRec rec{};
  // Read-only entries are found too; DOS then refuses to delete them.
  if (Dos_FindFirst(path.c_str(), 0x27, &rec) != 0) return false;
  Dos_FileId id;
  int found = Dos_FindId(&rec, &id);
  Dos_FindClose(&rec);
  return found == 0 && Dos_Delete(path.c_str(), id) == 0;
}

}  // namespace

void CFS_Delete_Chosen(Sel_List* selection, User_Io& io) {
  Op_Context ctx(io);
  auto* node = selection ? static_cast<DT_Node*>(selection->dir) : nullptr;
  char path[kPathSize] = "";
  if (node && !DT_makepath(node, path)) path[0] = 0;
  std::string title = "Delete File(s) from " + File_Op_Title_Path(path);
  if (io.messages && !io.messages->Begin(title.c_str())) return;
  if (!ctx.Poll() && node && selection->files) {
    DT_ChangeDir(path);
    int done = 0;
    for (; done < selection->count && !ctx.Poll(); ++done) {
      const char* name = selection->files[done]->name;
      ctx.Print("Deleting %s...Are You Sure?[y/n]", name);
      int answer = ctx.Ask();
      if (answer < 0) continue;  // the next poll ends the loop
      if (answer == 0) {
        ctx.Print("N ...Skiping.\n");
        continue;
      }
      if (!Delete_Found(Join_Dos_Path(path, name))) {
        ctx.Print("Y ...Error in deleting.\n");
        break;
      }
      ctx.Print("Y ...Deleted.\n");
    }
    if (done == selection->count) ctx.Print("Done with selected files.\n");
  }
  if (ctx.aborted()) ctx.Print("User Aborted...\n");
  if (io.messages) io.messages->End();
}
