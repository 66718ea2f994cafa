#include "protect/unprotect_walk.h"

#include <strings.h>

#include <string>

#include "container/container_buffers.h"
#include "container/open_container.h"
#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_durable.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_host_leaf.h"

namespace {

constexpr uint8_t kAllAttribs =
    kDosAttrReadOnly | kDosAttrHidden | kDosAttrSystem | kDosAttrDirectory | kDosAttrArchive;

// What stands under a stored entry's name in the current directory.
struct Existing {
  Dos_LeafKind kind = Dos_LeafKind::kNone;
  uint8_t attrib = 0;
  Dos_FileId id;
};

bool Same_File(const Dos_FileId& a, const Dos_FileId& b) {
  bool births = (a.birth_sec || a.birth_nsec) && (b.birth_sec || b.birth_nsec);
  return a.dev == b.dev && a.ino == b.ino &&
         (!births || (a.birth_sec == b.birth_sec && a.birth_nsec == b.birth_nsec));
}

// By host name (or a name differing only in case); by_dos_name adds a DOS
// search for the stored name, as DOS looks names up. False when the
// directory cannot be read.
bool Find_Existing(const char* dos_name, const std::string& host, bool by_dos_name, Existing* out) {
  *out = Existing{};
  if (!host.empty()) {
    Dos_LeafEntry e;
    if (Dos_FindHostLeaf(".", host.c_str(), &e) != 0) return false;
    if (e.kind != Dos_LeafKind::kNone) {
      out->kind = e.kind;
      out->attrib = e.attrib;
      out->id = e.id;
      return true;
    }
    if (!by_dos_name) return true;
  }
  Dos_FindRec rec;
  int err = Dos_FindFirst(dos_name, kAllAttribs, &rec);
  if (err == kDosFileNotFound || err == kDosNoMoreFiles) return true;
  if (err != 0) return false;
  bool known = Dos_FindId(&rec, &out->id) == 0;
  Dos_FindClose(&rec);
  if (!known) return false;
  out->attrib = rec.attrib;
  out->kind = rec.attrib & kDosAttrDirectory ? Dos_LeafKind::kDir : Dos_LeafKind::kFile;
  return true;
}

// Makes or finds the stored directory and enters it.
bool Enter_Dir(Restore_Walk& w, const char* name, const std::string& host) {
  Existing ex;
  // An alias matches whatever sorts first: with a host name, only that
  // name (or its twin in case) is the same directory.
  if (!Find_Existing(name, host, host.empty(), &ex)) {
    w.ctx.Print("Error making directory (%s).\n", name);
    return false;
  }
  if (ex.kind == Dos_LeafKind::kFile || ex.kind == Dos_LeafKind::kOther) {
    w.ctx.Print("Error: Unable to make directory (%s).\n", name);
    w.ctx.Print(ex.kind == Dos_LeafKind::kFile ? "Name is already ion use by a file\n"
                                               : "Name is in use by a link or special file\n");
    return false;
  }
  std::string leaf = host;
  if (ex.kind == Dos_LeafKind::kNone) {
    w.ctx.Print("Making directory (%s).\n", name);
    int err = host.empty() ? Dos_MkDirDurable(name) : Dos_MkDirLeafDurable(".", host.c_str());
    if (err) {
      w.ctx.Print("Error making directory (%s).\n", name);
      return false;
    }
  } else if (!host.empty()) {
    leaf = ex.id.host_name;  // merged into the one that differs only in case
  }
  if ((leaf.empty() ? Dos_ChDir(name) : Dos_ChDirLeaf(".", leaf.c_str())) != 0) {
    w.ctx.Print("Error changing to directory (%s).\n", name);
    return false;
  }
  return true;
}

bool Skip_File(Restore_Walk& w, const CFS_File_Entry& e) {
  w.ctx.Print(" ... skipping\n");
  if (!w.Room(e.size) || fseeko(w.stream, e.size, SEEK_CUR) != 0) {
    w.ctx.Print(" ... Error occurred\n");
    return false;
  }
  w.ctx.Print(" ... skipped\n");
  w.skipped = true;
  if (w.ctx.io().progress) w.ctx.io().progress->Advance(e.size);
  return true;
}

}  // namespace

Restore_Walk::Restore_Walk(Op_Context& context, CFS_Container* container)
    : ctx(context),
      stream(CFS_Container_Stream(container)),
      end(CFS_Container_Body_End(container)),
      hosts(CFS_Container_Host_Names(container)) {}

std::string Restore_Walk::Next_Host() {
  size_t i = next_host++;
  return i < hosts.size() ? hosts[i] : std::string();
}

bool Restore_Walk::Room(int64_t n) const {
  off_t at = stream ? ftello(stream) : -1;
  return at >= 0 && n >= 0 && at + n <= end;
}

bool CFS_Restore_Dir(Restore_Walk& w, int depth) {
  if (w.ctx.Poll()) {
    w.ctx.Print("User Aborted...\n");
    return false;
  }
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
  // Its entries are in place; the directory itself goes to the device too.
  return depth == 0 || Dos_SyncDir(".") == 0;
}

bool CFS_Restore_Files(Restore_Walk& w, int count) {
  for (int i = 0; i < count; ++i)
    if (!CFS_Restore_File(w)) return false;
  return true;
}

bool CFS_Restore_File(Restore_Walk& w) {
  if (!w.stream || w.ctx.Poll()) return false;
  CFS_File_Entry e;
  if (!w.Room(kFileEntrySize) || !CFS_Read_File_Entry(w.stream, &e)) return false;
  std::string host = w.Next_Host();
  if (const char* refusal = Restore_Name_Refusal(e.name, host)) {
    w.ctx.Print(refusal, e.name);
    return false;
  }
  std::string dir;
  if (Dos_GetCwd(-1, &dir) != 0) return false;
  std::string target = dir + (dir.back() == '\\' ? "" : "\\") + e.name;
  w.ctx.Print("UnProtecting %s ...\n", target.c_str());
  Existing ex;
  if (!Find_Existing(e.name, host, true, &ex)) return false;
  if (ex.kind == Dos_LeafKind::kNone) return CFS_Write_Restored(w, e, host, nullptr);
  if (ex.kind == Dos_LeafKind::kOther) {
    w.ctx.Print("Error: %s is in use by a link or special file.\n", target.c_str());
    return false;
  }
  bool over_container = (w.container_id && Same_File(ex.id, *w.container_id)) ||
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
  if (ex.kind == Dos_LeafKind::kDir) {
    w.ctx.Print("Error: %s is a directory and cannot be overwritten.\n", target.c_str());
    return false;
  }
  if (ex.attrib & kDosAttrReadOnly) {
    w.ctx.Print("Error: %s is read-only and cannot be overwritten.\n", target.c_str());
    return false;
  }
  w.ctx.Print(" ... UnProtecting...\n");
  return CFS_Write_Restored(w, e, host, &ex.id);
}
