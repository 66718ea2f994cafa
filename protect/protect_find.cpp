#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_file_id.h"
#include "protect/protect_run.h"
#include "tree/tree_paths.h"

bool Protect_Find_Files(const std::string& dir, const char* pattern,
                        std::vector<Found_File>* files) {
  files->clear();
  std::string full = Join_Dos_Path(dir, pattern);
  Found_File f;
  int err = Dos_FindFirst(full.c_str(), kSearchAll, &f.rec);
  // Nothing found is an empty directory; anything else is a failed search.
  if (err == kDosFileNotFound || err == kDosNoMoreFiles) return true;
  if (err) return false;
  do {
    // In a do-while loop, continue still runs the condition, so the search moves on to the next
    // file.
    if (f.rec.attrib & kDosAttrDirectory) continue;
    // Gone between the listing and now: nothing to store.
    if (Dos_FindId(&f.rec, &f.id) != 0) continue;
    // f is reused for each match, so an earlier file's mark must be cleared.
    f.too_large = false;
    // The record's size stops at 2 GiB - 1; the host size tells the rest.
    if (f.rec.size == INT32_MAX) {
      Dos_FileStamp stamp;
      std::string path = Join_Dos_Path(dir, f.rec.name);
      f.too_large = Dos_GetFileStamp(path.c_str(), &stamp) == 0 && stamp.size > INT32_MAX;
    }
    files->push_back(f);
  } while (Dos_FindNext(&f.rec) == 0);
  return true;
}

bool Protect_Walk_Files(Dos_HeldDir& held, std::vector<Found_File>* files) {
  files->clear();
  std::vector<Dos_HeldFile> found;
  if (held.Files(&found) != 0) return false;
  files->resize(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    Found_File& f = (*files)[i];
    Dos_HeldFile& h = found[i];
    std::memset(&f.rec, 0, sizeof f.rec);
    std::memcpy(f.rec.name, h.dos_name.data(), std::min(h.dos_name.size(), sizeof f.rec.name - 1));
    // What the search record would hold; the attributes come from the open file.
    f.rec.attrib = h.read_only ? kDosAttrReadOnly : 0;
    f.rec.date = h.date;
    f.rec.time = h.time;
    f.too_large = h.stamp.size > INT32_MAX;
    f.rec.size = static_cast<int32_t>(f.too_large ? INT32_MAX : h.stamp.size);
    f.id = h.stamp.id;
    f.file = std::move(h);
    f.stamped = true;
  }
  return true;
}

bool Protect_Tell_Unstorable(Protect_Run& run, const std::string& dir_path,
                             const Dos_HostEntry& entry) {
  const char* kind = nullptr;
  switch (entry.type) {
    case Dos_HostType::kLink:
      kind = "a symbolic link";
      break;
    case Dos_HostType::kFifo:
      kind = "a FIFO";
      break;
    case Dos_HostType::kSocket:
      kind = "a socket";
      break;
    case Dos_HostType::kDevice:
      kind = "a device";
      break;
    case Dos_HostType::kFile:
    case Dos_HostType::kDir:
      return false;
  }
  std::string path = Join_Dos_Path(dir_path, entry.name);
  run.ctx.Print("%s is %s: it is not protected; kept.\n", path.c_str(), kind);
  Protect_Keep(run, path);
  return true;
}

bool Protect_Note_Dir(Protect_Run& run, const std::string& dir_path, bool tell_unstorable) {
  Stored_Dir& dir = run.stored[dir_path];
  run.held.Close();
  // Found once by its path, then held: its files are reached through it.
  if (Dos_GetDirRef(dir_path.c_str(), &dir.ref) != 0 || run.held.Open(dir.ref) != 0) return false;
  if (!tell_unstorable) return true;
  std::vector<Dos_HostEntry> entries;
  if (run.held.List(&entries) != 0) return false;
  for (const Dos_HostEntry& e : entries)
    if (Protect_Tell_Unstorable(run, dir_path, e)) dir.told.insert(e.name);
  return true;
}

int CFS_Count_Files(const std::vector<Found_File>& files) {
  int n = 0;
  for (const Found_File& f : files) n += !f.too_large;
  return n;
}

int64_t Protect_Bytes_Of(const std::vector<Found_File>& files) {
  // 64 bits, because two files of 1.5 GB already overflow a signed 32-bit sum.
  int64_t sum = 0;
  for (const Found_File& f : files)
    if (!f.too_large) sum += f.rec.size;
  return sum;
}

int64_t Protect_Tree_Bytes(DT_Node* node, bool with_siblings) {
  int64_t sum = 0;
  for (DT_Node* n = node; n; n = with_siblings ? n->next : nullptr) {
    char path[kPathSize];
    std::vector<Found_File> files;
    Dos_DirRef ref;
    Dos_HeldDir held;
    if (DT_makepath(n, path) && Dos_GetDirRef(path, &ref) == 0 && held.Open(ref) == 0 &&
        Protect_Walk_Files(held, &files))
      sum += Protect_Bytes_Of(files);
    sum += Protect_Tree_Bytes(n->child, true);
  }
  return sum;
}
