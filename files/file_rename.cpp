/*
 * Checks a typed name and renames one chosen file, reporting through the User_Io. Both the check
 * and the rename rest on one directory search, which can also hand back the identity of the entry
 * it found. The rename repeats the name check itself, so a name that was free when typed but has
 * since been taken is refused.
 */
#include "files/file_ops.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_names.h"
#include "protect/op_context.h"
#include "tree/dir_tree.h"
#include "tree/file_list.h"
#include "tree/tree_paths.h"

namespace {

bool Found(const std::string& path, uint8_t attrib, Dos_FileId* id) {
  Dos_FindRec rec{};
  if (Dos_FindFirst(path.c_str(), attrib, &rec) != 0) return false;
  // With a null id the caller asks only whether the entry exists; otherwise an entry whose
  // identity can't be read counts as not found.
  bool ok = !id || Dos_FindId(&rec, id) == 0;
  Dos_FindClose(&rec);
  return ok;
}

}  // namespace

bool File_Rename_Name_Ok(const std::string& dir, const std::string& name) {
  // The search ignores case, so a name only another letter case away is taken.
  return CFS_ValidName(name.c_str()) && !Found(Join_Dos_Path(dir, name), 0xFF, nullptr);
}

void CFS_Rename_Chosen(Sel_List* source, Sel_List* target, const std::string& new_name,
                       User_Io& io) {
  Op_Context ctx(io);
  auto* from = source ? static_cast<DT_Node*>(source->dir) : nullptr;
  auto* to = target ? static_cast<DT_Node*>(target->dir) : nullptr;
  char from_path[kPathSize] = "";
  char to_path[kPathSize] = "";
  if (from && !DT_makepath(from, from_path)) from_path[0] = 0;
  if (to && !DT_makepath(to, to_path)) to_path[0] = 0;
  // A refused Begin returns at once, so End is called only after a Begin that succeeded.
  if (io.messages && !io.messages->Begin("Rename File")) return;
  if (ctx.Poll()) {
    ctx.Print("User Aborted...\n");
  } else if (from && to && source->files && source->count > 0) {
    // Only the first chosen file is renamed, however many are selected.
    std::string old_name = Join_Dos_Path(from_path, source->files[0]->name);
    std::string new_path = Join_Dos_Path(to_path, new_name);
    ctx.Print("Renaming from:\n%s\nTo:\n%s\n", old_name.c_str(), new_path.c_str());
    Dos_FileId id;
    // The order matters: the new name must be free, then the old file's identity is taken and
    // passed on to the rename. 0x27 lacks the directory bit 0x10, while the name check's 0xFF has
    // it, so a directory also makes a name taken.
    bool ok = File_Rename_Name_Ok(to_path, new_name) && Found(old_name, 0x27, &id) &&
              Dos_Rename(old_name.c_str(), id, new_path.c_str()) == 0;
    ctx.Print(ok ? "Done...\n" : "Error Renaming...\n");
  }
  if (io.messages) io.messages->End();
}
