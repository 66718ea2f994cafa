/*
 * Decides whether a stored tree can be rebuilt, by walking the container with a visitor that
 * writes nothing and collects refusals. The visitor keeps a stack of levels, one per open
 * directory: Dir checks the directory in its parent and then pushes a level, Dir_End pops it. Each
 * entry takes the next host name in stored order, then passes the checks on its names, its depth
 * and its clashes with earlier entries.
 */
#include "container/restorable.h"

#include <cstring>
#include <unordered_map>

#include "container/entry_name.h"
#include "container/open_container.h"
#include "platform/dos/dos_host_leaf.h"

namespace {

// One directory of the restore: the names that come back into it so far,
// and the DOS path it has at the least.
struct Level {
  std::string path;  // stored path in DOS names, "" for the top
  size_t dos_length = 0;
  std::unordered_map<std::string, bool> leaves;  // host name -> is a directory
};

class Rule final : public CFS_Walk_Visitor {
 public:
  Rule(const std::vector<std::string>& hosts, size_t dir_path_length, CFS_Restore_Check* out)
      : hosts_(hosts), out_(out) {
    levels_.push_back(Level{"", dir_path_length, {}});
  }
  bool File(const CFS_File_Entry& e, int64_t, int) override {
    out_->content += e.size;
    Entry(e.name, false);
    return true;
  }
  bool Dir(const CFS_Dir_Entry& e, int64_t, int) override {
    // Must run before the push, while the top level is still the parent. A refused directory gets
    // a level too, so its contents are checked and Dir_End stays in step.
    std::string host = Entry(e.name, true);
    const Level& parent = levels_.back();
    // A drive's root ("C:\") ends in its separator; deeper paths take one.
    size_t sep = parent.dos_length > 3 ? 1 : 0;
    // From "C:\" (3), a directory of least length 3 gives 3+0+3 = 6, and another inside it 6+1+3 =
    // 10.
    levels_.push_back(
        Level{Join(parent.path, e.name), parent.dos_length + sep + Dos_LeastNameLength(host), {}});
    return true;
  }
  bool Dir_End(int) override {
    if (levels_.size() > 1) levels_.pop_back();
    return true;
  }

 private:
  static std::string Join(const std::string& dir, const char* name) {
    return dir.empty() ? std::string(name) : dir + "\\" + name;
  }
  // Checks one entry in the current level; its leaf.
  std::string Entry(const char* name, bool is_dir) {
    // next_ moves on for files, directories and refused entries alike; skipping one would pair
    // later entries with the wrong host names. Past the end of the list the name is empty.
    std::string host = next_ < hosts_.size() ? hosts_[next_] : std::string();
    ++next_;
    Level& level = levels_.back();
    std::string path = Join(level.path, name);
    CFS_Unrestorable why = CFS_Entry_Refusal(name, host);
    std::string leaf = CFS_Restored_Leaf(name, host);
    if (why == CFS_Unrestorable::kNone && !Dos_DirTakesLeaf(level.dos_length))
      why = CFS_Unrestorable::kTooDeep;
    if (why == CFS_Unrestorable::kNone) {
      // Clashes are judged by host name, so two different DOS names can collide. emplace keeps the
      // first entry: a file "a" followed by a directory "a" gives kFileAndDir, by another file
      // kTwice.
      auto [it, fresh] = level.leaves.emplace(leaf, is_dir);
      if (!fresh)
        why = it->second == is_dir ? CFS_Unrestorable::kTwice : CFS_Unrestorable::kFileAndDir;
    }
    if (why != CFS_Unrestorable::kNone) out_->refusals.push_back({why, name, path});
    return leaf;
  }

  const std::vector<std::string>& hosts_;
  CFS_Restore_Check* out_;
  size_t next_ = 0;
  std::vector<Level> levels_;
};

}  // namespace

// A host name with a NUL inside is refused by the length test: "a", NUL, "b" has size 3 but strlen
// 1.
CFS_Unrestorable CFS_Entry_Refusal(const char* dos_name, const std::string& host) {
  if (!CFS_Entry_Name_Valid(dos_name)) return CFS_Unrestorable::kBadName;
  if (CFS_Entry_Name_Reserved(dos_name)) return CFS_Unrestorable::kDevice;
  // Its host name must stay in the directory it is restored to.
  if (!host.empty() &&
      (host.size() != std::strlen(host.c_str()) || !Dos_HostLeafValid(host.c_str())))
    return CFS_Unrestorable::kBadHostName;
  return CFS_Unrestorable::kNone;
}

std::string CFS_Restored_Leaf(const char* dos_name, const std::string& host) {
  return host.empty() ? Dos_NewHostName(dos_name) : host;
}

bool CFS_Check_Restorable(const CFS_Container* container, size_t dir_path_length,
                          CFS_Restore_Check* check) {
  *check = CFS_Restore_Check{};
  Rule rule(CFS_Container_Host_Names(container), dir_path_length, check);
  CFS_Walker walker = CFS_Container_Walker(container, kPassBlockBytes);
  walker.visitor = &rule;
  bool walked = CFS_Walk_Container(&walker);
  check->walk_error = walked ? CFS_WALK_OK : walker.error;
  FILE* stream = CFS_Container_Stream(container);
  // The stream is moved back only when nothing was refused; after false its position is not the
  // body's start by any promise of this line.
  return walked && check->refusals.empty() && stream &&
         fseeko(stream, kPassBlockBytes, SEEK_SET) == 0;
}

std::string CFS_Restore_Refusal_Text(const CFS_Restore_Refusal& r) {
  // A value without a case here would be reported as restorable by the last line.
  switch (r.why) {
    case CFS_Unrestorable::kNone:
      break;
    case CFS_Unrestorable::kBadName:
      return r.name + " is no valid DOS name";
    case CFS_Unrestorable::kDevice:
      return r.name + " names a device";
    case CFS_Unrestorable::kBadHostName:
      return "the host name of " + r.name + " is not valid";
    case CFS_Unrestorable::kTwice:
      return r.path + " is stored twice in one directory";
    case CFS_Unrestorable::kFileAndDir:
      return r.path + " is stored both as a file and as a directory";
    case CFS_Unrestorable::kTooDeep:
      return r.path + " lies too deep: its DOS path would pass 259 characters";
  }
  return r.path + " can be restored";
}
