#include "protect/unprotect_walk.h"

#include <strings.h>

#include <string>

#include "container/container_buffers.h"
#include "container/open_container.h"
#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_durable.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_host_leaf.h"
#include "platform/dos/dos_names.h"

namespace {

// An inode number can be reused after a deletion, so birth times must match as well. They count
// only when both sides have one; zero seconds and nanoseconds mean unknown.
bool Same_File(const Dos_FileId& a, const Dos_FileId& b) {
  bool births = (a.birth_sec || a.birth_nsec) && (b.birth_sec || b.birth_nsec);
  return a.dev == b.dev && a.ino == b.ino &&
         (!births || (a.birth_sec == b.birth_sec && a.birth_nsec == b.birth_nsec));
}

// The current directory as it stands, before anything is restored into it;
// a directory the walk made itself is known to be empty. It is held open
// from here on.
bool Push_Level(Restore_Walk& w, bool made) {
  Restore_Level level;
  if (!made && Dos_ListHostLeaves(".", &level.entries) != 0) return false;
  Dos_DirRef ref;
  level.held = std::make_unique<Dos_HeldDir>();
  if (Dos_GetDirRef(".", &ref) != 0 || level.held->Open(ref) != 0 ||
      Dos_GetCwd(-1, &level.dos) != 0)
    return false;
  level.host_dir = level.held->HostPath();
  level.dir = w.pool.Open_Dir(level.held->Descriptor());
  if (!level.dir) return false;
  level.used.assign(level.entries.size(), false);
  for (size_t i = 0; i < level.entries.size(); ++i) {
    const Dos_LeafEntry& e = level.entries[i];
    level.by_host.emplace(e.id.host_name, i);
    std::string key = Dos_HostNameKey(e.id.host_name);
    if (!key.empty()) level.by_key.emplace(key, i);  // the first in directory order
    if (!e.dos_name.empty()) level.by_dos.emplace(e.dos_name, i);
  }
  w.levels.push_back(std::move(level));
  return true;
}

// Leaves the level when the directory's restore ends, however it ends.
class Level_Scope {
 public:
  explicit Level_Scope(Restore_Walk& w) : w_(w), depth_(w.levels.size()) {}
  ~Level_Scope() { w_.Leave(depth_); }
  Level_Scope(const Level_Scope&) = delete;
  Level_Scope& operator=(const Level_Scope&) = delete;

 private:
  Restore_Walk& w_;
  size_t depth_;
};

// Makes or finds the stored directory, enters it and reads what is in it.
bool Enter_Dir(Restore_Walk& w, const char* name, const std::string& host) {
  const bool kept = !host.empty();
  std::string leaf = kept ? host : Dos_NewHostName(name);
  // An alias matches whatever sorts first: with a host name, only that
  // name (or its twin in case) is the same directory.
  Dos_LeafEntry* ex = w.levels.back().Find(leaf, name, !kept);
  if (ex && ex->kind != Dos_LeafKind::kDir) {
    w.ctx.Print("Error: Unable to make directory (%s).\n", name);
    w.ctx.Print(ex->kind == Dos_LeafKind::kFile ? "Name is already ion use by a file\n"
                                                : "Name is in use by a link or special file\n");
    return false;
  }
  if (ex) {
    leaf = ex->id.host_name;  // merged into it, whatever its case
  } else {
    w.ctx.Print("Making directory (%s).\n", name);
    // Durable with its parent's fsync, after the parent's last entry.
    if (int err = w.levels.back().held->MkDir(leaf.c_str())) {
      std::string here;
      Dos_GetCwd(-1, &here);
      w.ctx.Print("Error making directory (%s): %s.\n", name, Dos_Cause_In(err, here));
      return false;
    }
  }
  if (Dos_ChDirLeaf(".", leaf.c_str()) != 0 || !Push_Level(w, ex == nullptr)) {
    w.ctx.Print("Error changing to directory (%s).\n", name);
    return false;
  }
  return true;
}

bool Skip_File(Restore_Walk& w, const CFS_File_Entry& e) {
  w.ctx.Print(" ... skipping\n");
  // Seeking past the end of a file succeeds, so Room has to catch content that is cut short.
  if (!w.Room(e.size) || fseeko(w.stream, e.size, SEEK_CUR) != 0) {
    w.ctx.Print(" ... Error occurred\n");
    return false;
  }
  w.ctx.Print(" ... skipped\n");
  // This makes CFS_Unprotect keep the container, which still holds the only stored copy of what
  // was skipped.
  w.skipped = true;
  // The progress total includes skipped files, so their bytes count as done.
  if (w.ctx.io().progress) w.ctx.io().progress->Advance(e.size);
  return true;
}

}  // namespace

Dos_LeafEntry* Restore_Level::Find(const std::string& host, const char* dos_name,
                                   bool by_dos_name) {
  // A used entry counts as absent and the search goes on to the next map. An empty name matches
  // nothing.
  auto pick = [&](const std::unordered_map<std::string, size_t>& map,
                  const std::string& name) -> Dos_LeafEntry* {
    auto it = name.empty() ? map.end() : map.find(name);
    return it == map.end() || used[it->second] ? nullptr : &entries[it->second];
  };
  // From the closest match to the loosest: with "Readme.txt" on disk, a stored "README.TXT" misses
  // by_host and is met through by_key.
  Dos_LeafEntry* found = pick(by_host, host);
  if (!found) found = pick(by_key, Dos_HostNameKey(host));
  if (!found && by_dos_name) found = pick(by_dos, Dos_UpperName(dos_name));
  return found;
}

// The entry must come from Find on this same level; a pointer from elsewhere, or null, is ignored.
void Restore_Level::Use(const Dos_LeafEntry* entry) {
  if (entry >= entries.data() && entry < entries.data() + entries.size())
    used[static_cast<size_t>(entry - entries.data())] = true;
}

Restore_Walk::Restore_Walk(Op_Context& context, CFS_Container* container, Dos_PlacePool& placer)
    : ctx(context),
      stream(CFS_Container_Stream(container)),
      end(CFS_Container_Body_End(container)),
      hosts(CFS_Container_Host_Names(container)),
      pool(placer) {}

void Restore_Walk::Leave(size_t keep) {
  while (levels.size() > keep) {
    pool.Close_Dir(levels.back().dir);
    levels.pop_back();
  }
}

bool Restore_Walk::Placed_Ok() {
  if (pool_failed) return false;
  std::string target;
  int err = pool.First_Failure(&target);
  if (err == 0) return true;
  pool_failed = true;
  // A name taken or a file changed meanwhile says nothing, as before.
  if (!target.empty() && err != kDosFileNotFound && err != kDosFileExists) {
    size_t cut = target.find_last_of('\\');
    std::string dir = cut == std::string::npos ? target : target.substr(0, cut == 2 ? 3 : cut);
    Restore_Write_Failed(ctx, target, dir, err);
  }
  return false;
}

std::string Restore_Walk::Next_Host() {
  size_t i = next_host++;
  return i < hosts.size() ? hosts[i] : std::string();
}

// With end at 1000 and the stream at 990, 10 bytes fit and 11 do not. A null stream or a negative
// n gives false.
bool Restore_Walk::Room(int64_t n) const {
  off_t at = stream ? ftello(stream) : -1;
  return at >= 0 && n >= 0 && at + n <= end;
}

bool CFS_Restore_Dir(Restore_Walk& w, int depth) {
  if (!w.Placed_Ok()) return false;
  if (w.ctx.Poll()) {
    w.ctx.Print("User Aborted...\n");
    return false;
  }
  Level_Scope scope(w);
  // The directory restored into, as it stands, below the top.
  if ((depth == 0 || w.levels.empty()) && !Push_Level(w, false)) return false;
  if (depth > 0) {
    CFS_Dir_Entry e;
    if (!w.Room(kDirEntrySize) || !CFS_Read_Dir_Entry(w.stream, &e)) return false;
    std::string host = w.Next_Host();
    if (const char* refusal = Restore_Name_Refusal(e.name, host)) {
      w.ctx.Print(refusal, e.name);
      return false;
    }
    w.ctx.Print("UnProtecting %s\\*.* :\n", e.name);
    if (!Enter_Dir(w, e.name, host)) return false;
  }
  uint16_t files = 0;
  if (!w.Room(2) || !CFS_Read_Count(w.stream, &files)) return false;
  if (files > 0 && !CFS_Restore_Files(w, files)) {
    if (w.ctx.Poll()) w.ctx.Print("User Aborted...\n");
    return false;
  }
  uint16_t dirs = 0;
  if (!w.Room(2) || !CFS_Read_Count(w.stream, &dirs)) return false;
  for (int i = 0; i < dirs; ++i) {
    if (!CFS_Restore_Dir(w, depth + 1)) return false;
    if (Dos_ChDir("..") != 0) return false;
  }
  // Its entries are handed over; the directory itself goes to the device
  // once they are in place (Leave).
  return true;
}

bool CFS_Restore_Files(Restore_Walk& w, int count) {
  for (int i = 0; i < count; ++i)
    if (!CFS_Restore_File(w)) return false;
  return true;
}

bool CFS_Restore_File(Restore_Walk& w) {
  if (!w.stream || !w.Placed_Ok() || w.ctx.Poll()) return false;
  // A one-file container restores into the current directory as it stands.
  if (w.levels.empty() && !Push_Level(w, false)) return false;
  CFS_File_Entry e;
  if (!w.Room(kFileEntrySize) || !CFS_Read_File_Entry(w.stream, &e)) return false;
  std::string host = w.Next_Host();
  if (const char* refusal = Restore_Name_Refusal(e.name, host)) {
    w.ctx.Print(refusal, e.name);
    return false;
  }
  const std::string leaf = host.empty() ? Dos_NewHostName(e.name) : host;
  Restore_Level& level = w.levels.back();
  const std::string& dir = level.dos;
  std::string target = dir + (dir.back() == '\\' ? "" : "\\") + e.name;
  w.ctx.Print("UnProtecting %s ...\n", target.c_str());
  Dos_LeafEntry* ex = level.Find(leaf, e.name, true);
  if (!ex) return CFS_Write_Restored(w, e, leaf, nullptr);
  if (ex->kind == Dos_LeafKind::kOther) {
    w.ctx.Print("Error: %s is in use by a link or special file.\n", target.c_str());
    return false;
  }
  level.Use(ex);
  bool over_container = (w.container_id && Same_File(ex->id, *w.container_id)) ||
                        (Container_Path && strcasecmp(target.c_str(), Container_Path) == 0);
  if (over_container) {
    w.ctx.Print("Warning: Tried to UnProtect %s over the Cofferlok.", target.c_str());
    w.ctx.Print("\nDo you wish to Abort the Unprotection? (y/N)");
    if (w.ctx.Ask() != 0) return false;
    return Skip_File(w, e);
  }
  w.ctx.Print("\nFile Exists, OverWrite? (y/N)");
  int answer = w.ctx.Ask();
  if (answer < 0) return false;
  if (answer == 0) return Skip_File(w, e);
  // DOS overwrites neither a directory nor a read-only file.
  if (ex->kind == Dos_LeafKind::kDir) {
    w.ctx.Print("Error: %s is a directory and cannot be overwritten.\n", target.c_str());
    return false;
  }
  if (ex->attrib & kDosAttrReadOnly) {
    w.ctx.Print("Error: %s is read-only and cannot be overwritten.\n", target.c_str());
    return false;
  }
  w.ctx.Print(" ... UnProtecting...\n");
  return CFS_Write_Restored(w, e, leaf, &ex->id);
}
