#include <cstring>
#include <vector>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_file_id.h"
#include "protect/protect_run.h"
#include "tree/tree_paths.h"

namespace {

constexpr int kMaxCount = 65535;  // what a count word holds

int Children(const DT_Node* node) {
  int m = 0;
  for (const DT_Node* c = node->child; c; c = c->next) ++m;
  return m;
}

// The path of a directory below `parent_path` into out (kPathSize bytes);
// one that does not fit is named, with why, and false.
bool Child_Path(Protect_Run& run, DT_Node* node, const std::string& parent_path, char* out) {
  if (DT_makepath(node, out)) return true;
  std::string path = Join_Dos_Path(parent_path, node->find->name);
  run.ctx.Print("Error protecting %s: %s.\n", path.c_str(),
                Dos_Cause(kDosPathNotFound, path.c_str()));
  return false;
}

std::string Parent_Of(const std::string& path) {
  size_t last = path.rfind('\\');
  return last == std::string::npos ? path : path.substr(0, last == 2 ? 3 : last);
}

// Steps of one directory before it goes on to its siblings: its files,
// then its children's subtrees.
bool Write_Own(Protect_Run& run, DT_Node* node, int depth, const char* path) {
  run.ctx.Print("Protecting %s :\n", Join_Dos_Path(path, "*.*").c_str());
  run.dir = path;
  if (!Protect_Note_Dir(run, path, true)) return false;
  std::vector<Found_File> files;
  std::string search = Join_Dos_Path(path, "*.*");
  // DOS cannot search a directory whose pattern is no DOS path.
  bool searchable = search.size() < static_cast<size_t>(kPathSize);
  if (!searchable || !Protect_Walk_Files(run.held, &files)) {
    std::string pattern = search;
    run.ctx.Print("Error reading %s: %s.\n", pattern.c_str(),
                  Dos_Cause(Dos_LastError(), pattern.c_str()));
    return false;
  }
  int n = CFS_Count_Files(files);
  if (n > kMaxCount || !CFS_Write_Count(run.out, static_cast<uint16_t>(n))) return false;
  if (!files.empty() && !CFS_Write_Files(run, files)) return false;
  int m = Children(node);
  if (m > kMaxCount || !CFS_Write_Count(run.out, static_cast<uint16_t>(m))) return false;
  if (m > 0) {
    char child[kPathSize];
    if (run.ctx.Poll() || !Child_Path(run, node->child, path, child) ||
        Dos_ChDir(node->child->find->name) != 0 || !CFS_Write_Dir_Entry_Of(run, child) ||
        !CFS_Write_Dir_Content(run, node->child, depth + 1) || Dos_ChDir("..") != 0)
      return false;
  }
  return true;
}

}  // namespace

bool CFS_Write_Files(Protect_Run& run, const std::vector<Found_File>& files) {
  for (const Found_File& f : files) {
    if (run.ctx.Poll()) break;
    if (f.too_large) {
      // The format's sizes are 32-bit: the file stays where it is.
      std::string path = Join_Dos_Path(run.dir, f.rec.name);
      run.ctx.Print("%s is 2 GB or larger: a Cofferlok file cannot hold it; kept.\n", path.c_str());
      run.stored[run.dir].told.insert(f.id.host_name);
      Protect_Keep(run, path);
      continue;
    }
    if (!CFS_Write_File(run, f)) return false;
  }
  return !run.ctx.aborted();
}

bool CFS_Write_Dir_Entry_Of(Protect_Run& run, const char* dir_path) {
  const char* last = std::strrchr(dir_path, '\\');
  if (!last || !last[1]) return false;  // a root has no entry
  // Searched from inside: "\NAME" below a root, "..\NAME" elsewhere.
  std::string pattern = (last - dir_path == 2 ? "\\" : "..\\") + std::string(last + 1);
  Dos_FindRec rec;
  if (Dos_FindFirst(pattern.c_str(), kSearchAll, &rec) != 0) return false;
  Dos_FileId id;
  bool found = (rec.attrib & kDosAttrDirectory) && Dos_FindId(&rec, &id) == 0;
  Dos_FindClose(&rec);
  if (!found) return false;
  CFS_Dir_Entry entry;
  std::memcpy(entry.name, rec.name, sizeof entry.name);
  entry.name[kEntryNameSize - 1] = 0;
  entry.attrib = rec.attrib;
  entry.time = rec.time;
  entry.date = rec.date;
  CFS_Report report{run.ctx.io().messages, dir_path};
  if (!CFS_Write_Dir_Entry(run.out, &entry, id.host_name.c_str(), &report)) return false;
  ++run.entries;
  return true;
}

bool CFS_Write_Dir_Content(Protect_Run& run, DT_Node* node, int depth) {
  // Below the top a directory goes on to its later siblings, as a chain:
  // their lines close innermost first, and a failure closes every level.
  std::vector<DT_Node*> nodes;
  std::vector<std::string> paths;
  bool ok = true;
  for (DT_Node* n = node; n;) {
    char path[kPathSize];
    if (!DT_makepath(n, path)) {
      ok = false;
      break;
    }
    nodes.push_back(n);
    paths.push_back(path);
    if (!Write_Own(run, n, depth, path)) {
      ok = false;
      break;
    }
    if (depth == 0 || !n->next) break;
    char next[kPathSize];
    if (run.ctx.Poll() || !Child_Path(run, n->next, Parent_Of(paths.back()), next) ||
        Dos_ChDir("..") != 0 || Dos_ChDir(n->next->find->name) != 0 ||
        !CFS_Write_Dir_Entry_Of(run, next)) {
      ok = false;
      break;
    }
    n = n->next;
  }
  for (size_t k = paths.size(); k-- > 0;) {
    // Back from a sibling into this level's own directory.
    if (ok && k + 1 < paths.size() &&
        (Dos_ChDir("..") != 0 || Dos_ChDir(nodes[k]->find->name) != 0))
      ok = false;
    if (ok)
      run.ctx.Print("Done protecting %s .\n", Join_Dos_Path(paths[k], "*.*").c_str());
    else
      run.ctx.Print("Error protecting %s .\n", Join_Dos_Path(paths[k], "*.*").c_str());
  }
  return ok;
}
