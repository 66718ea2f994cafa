#include <cstring>
#include <set>
#include <vector>

#include "platform/dos/dos_durable.h"
#include "protect/protect_run.h"
#include "tree/tree_paths.h"

namespace {

// The stored files of a directory that is not the one read any more (or
// could not be opened): none of them is touched.
void Keep_All(Protect_Run& run, const std::string& dir, const Stored_Dir& stored,
              Dos_Change change) {
  for (const Stored_Source& source : stored.files) {
    std::string path = Join_Dos_Path(dir, source.name);
    if (change == Dos_Change::kGone) {
      run.ctx.Print("%s... Already gone\n", path.c_str());
      continue;
    }
    Protect_Keep(run, path);
    if (change != Dos_Change::kNone)
      run.ctx.Print("%s... Kept: changed since it was protected\n", path.c_str());
    else
      run.ctx.Print("%s...Error removing file\n", path.c_str());
  }
}

// What else stays in the directory after its stored files went: files and
// directories that came after the walk or were never in the tree, and
// links and the like that were not there when it was read. `told` holds
// the host names already named, and the stored subdirectories, which come
// in their own turn.
void Tell_Left(Protect_Run& run, Dos_HeldDir& held, const std::string& dir,
               const std::set<std::string>& told) {
  std::vector<Dos_HostEntry> entries;
  if (held.List(&entries) != 0) return;
  for (const Dos_HostEntry& e : entries) {
    if (told.count(e.name) || Protect_Tell_Unstorable(run, dir, e)) continue;
    // What DOS does not show here is the layer's own or another drive's.
    if (e.dos_name.empty()) continue;
    std::string path = Join_Dos_Path(dir, e.dos_name);
    run.ctx.Print("%s... Kept: not in the container\n", path.c_str());
    Protect_Keep(run, path);
  }
}

// The directory goes unless it is a root, holds what was not stored, or
// is no longer the one stored; whatever happens, the deletion goes on.
void Remove_Dir(Protect_Run& run, DT_Node* node) {
  char path[kPathSize];
  if (!DT_makepath(node, path) || std::strlen(path) <= 3) return;
  auto it = run.stored.find(path);
  if (it == run.stored.end()) {
    run.ctx.Print("Kept directory (%s): changed since it was protected.\n", path);
    return;
  }
  Dos_Change change = Dos_Change::kNone;
  if (Dos_RmDirRef(it->second.ref, &change) == 0)
    run.ctx.Print("Removed directory (%s).\n", path);
  else if (change == Dos_Change::kNotEmpty)
    run.ctx.Print("Kept directory (%s): not empty.\n", path);
  else if (change != Dos_Change::kNone)
    run.ctx.Print("Kept directory (%s): changed since it was protected.\n", path);
  else
    run.ctx.Print("Error removing directory (%s).\n", path);
}

}  // namespace

bool CFS_Delete_Files(Protect_Run& run, const std::string& dir, DT_Node* node) {
  auto it = run.stored.find(dir);
  if (it == run.stored.end()) return true;  // nothing was written from it
  Stored_Dir& stored = it->second;
  Dos_HeldDir held;
  Dos_Change change = Dos_Change::kNone;
  if (held.Open(stored.ref, &change) != 0) {
    Keep_All(run, dir, stored, change);
    return true;
  }
  std::set<std::string> told = stored.told;
  // A poll before each file as it is given to the deletion; the files
  // given go together (on many threads), and are told in their order.
  std::vector<const Dos_FileStamp*> stamps;
  for (const Stored_Source& source : stored.files) {
    if (run.ctx.Poll()) break;
    stamps.push_back(&source.stamp);
  }
  std::vector<int> errors;
  std::vector<Dos_Change> changes;
  held.DeleteEachIfUnchanged(stamps, &errors, &changes);
  for (size_t i = 0; i < stamps.size(); ++i) {
    const Stored_Source& source = stored.files[i];
    change = changes[i];
    run.ctx.Print("%s...", Join_Dos_Path(dir, source.name).c_str());
    if (errors[i] == 0) {
      run.ctx.Print("Deleted\n");
      continue;
    }
    if (change == Dos_Change::kGone) {
      run.ctx.Print(" Already gone\n");
      continue;
    }
    Protect_Keep(run, Join_Dos_Path(dir, source.name));
    told.insert(source.stamp.id.host_name);
    if (change != Dos_Change::kNone)  // its stored copy is older than the file
      run.ctx.Print(" Kept: changed since it was protected\n");
    else
      run.ctx.Print("Error removing file\n");  // read-only, as in DOS, or the disk
  }
  if (run.ctx.aborted()) {
    run.ctx.Print("\nUser Abort\n");
    return false;
  }
  if (node) {
    for (DT_Node* child = node->child; child; child = child->next) {
      char path[kPathSize];
      auto sub = DT_makepath(child, path) ? run.stored.find(path) : run.stored.end();
      if (sub != run.stored.end() && !sub->second.ref.host.empty())
        told.insert(sub->second.ref.host.back());
    }
    Tell_Left(run, held, dir, told);
  }
  return true;
}

bool CFS_Delete_Tree(Protect_Run& run, DT_Node* node, bool top) {
  // Out of the tree first: no directory of it may be a current one.
  if (top && node->parent) {
    char parent[kPathSize];
    if (DT_makepath(node->parent, parent)) DT_ChangeDir(parent);
  }
  // A chain of siblings is emptied first, then its directories go, the
  // last one first.
  std::vector<DT_Node*> chain;
  for (DT_Node* n = node; n; n = top ? nullptr : n->next) {
    if (run.ctx.Poll()) return false;
    char path[kPathSize];
    if (!DT_makepath(n, path)) return false;
    if (!CFS_Delete_Files(run, path, n)) return false;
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
  for (size_t k = chain.size(); k-- > 0;) Remove_Dir(run, chain[k]);
  return true;
}
