#include <cstring>
#include <set>
#include <vector>

#include "platform/dos/dos_durable.h"
#include "protect/protect_run.h"
#include "tree/tree_paths.h"

namespace {

// The last steps of one directory: out of it, then it goes, unless it is a
// root, holds what was not stored, or is no longer the one stored.
bool Remove_Dir(Protect_Run& run, DT_Node* node) {
  char path[kPathSize];
  if (!DT_makepath(node, path)) return false;
  if (node->parent) {
    char parent[kPathSize];
    if (DT_makepath(node->parent, parent)) DT_ChangeDir(parent);
  }
  if (std::strlen(path) <= 3) return true;
  auto id = run.dirs.find(path);
  if (id == run.dirs.end()) {
    run.ctx.Print("Kept directory (%s): changed since it was protected.\n", path);
    return true;
  }
  Dos_Change change = Dos_Change::kNone;
  int err = Dos_RmDirIfSame(path, id->second, &change);
  if (err == 0) {
    run.ctx.Print("Removed directory (%s).\n", path);
    return true;
  }
  if (change == Dos_Change::kNotEmpty) {
    run.ctx.Print("Kept directory (%s): not empty.\n", path);
    return true;
  }
  if (change != Dos_Change::kNone) {
    run.ctx.Print("Kept directory (%s): changed since it was protected.\n", path);
    return true;
  }
  run.ctx.Print("Error removing directory (%s).\n", path);
  return false;
}

}  // namespace

bool CFS_Delete_Files(Protect_Run& run, const std::string& dir, const char* pattern) {
  std::set<std::string> stored;
  auto it = run.stored.find(dir);
  if (it != run.stored.end()) {
    for (const Stored_Source& source : it->second) {
      if (run.ctx.Poll()) break;
      stored.insert(source.name);
      run.ctx.Print("%s...", Join_Dos_Path(dir, source.name).c_str());
      std::string path = Join_Dos_Path(dir, source.name.c_str());
      Dos_Change change = Dos_Change::kNone;
      int err = Dos_DeleteIfUnchanged(path.c_str(), source.stamp, &change);
      if (err == 0) {
        run.ctx.Print("Deleted\n");
      } else if (change == Dos_Change::kGone) {
        run.ctx.Print(" Already gone\n");
      } else if (change != Dos_Change::kNone) {
        // Its stored copy is older than the file: the file stays.
        run.ctx.Print(" Kept: changed since it was protected\n");
      } else {
        run.ctx.Print("Error removing file\n");  // read-only, as in DOS, or the disk
        return false;
      }
    }
  }
  if (run.ctx.aborted()) {
    run.ctx.Print("\nUser Abort\n");
    return false;
  }
  // Files that came after the walk, or could not be stored, stay; say so.
  std::vector<Found_File> files;
  if (Protect_Find_Files(dir, pattern, &files)) {
    for (const Found_File& f : files)
      if (!stored.count(f.rec.name))
        run.ctx.Print("%s... Kept: not in the container\n", Join_Dos_Path(dir, f.rec.name).c_str());
  }
  return true;
}

bool CFS_Delete_Tree(Protect_Run& run, DT_Node* node, bool top) {
  // A chain of siblings is emptied first, then its directories go, the
  // last one first.
  std::vector<DT_Node*> chain;
  for (DT_Node* n = node; n; n = top ? nullptr : n->next) {
    if (run.ctx.Poll()) return false;
    char path[kPathSize];
    if (!DT_makepath(n, path)) return false;
    DT_ChangeDir(path);
    if (!CFS_Delete_Files(run, path, "*.*")) return false;
    if (run.ctx.Poll()) {
      run.ctx.Print("User Abort.\n");
      return false;
    }
    if (n->child && !CFS_Delete_Tree(run, n->child, false)) return false;
    if (run.ctx.Poll()) {
      run.ctx.Print("User Abort.\n");
      return false;
    }
    chain.push_back(n);
  }
  for (size_t k = chain.size(); k-- > 0;)
    if (!Remove_Dir(run, chain[k])) return false;
  return true;
}
