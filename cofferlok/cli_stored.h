#pragma once
// Stored entries as the command line names them: paths of host names (or
// DOS names), from the top of the stored tree.
#include <cstdint>
#include <string>
#include <vector>

#include "container/container_walk.h"
#include "container/records.h"

struct CFS_Container;

struct Stored_Name {
  std::string host;  // the name table's, or the DOS name when there is none
  std::string dos;
};
using Stored_Path = std::vector<Stored_Name>;

// "proj/sub/notes.txt": host names joined by '/'; a control character (a
// line end in a host name) shows as '?', so every entry keeps one line.
std::string Stored_Path_Text(const Stored_Path& path);
// True when query names path: each part its host name (exact) or its DOS
// name (any case), parts joined by '/' or '\', a leading separator allowed.
// A host name may itself hold a '\'.
bool Stored_Path_Matches(const std::string& query, const Stored_Path& path);
// "2026-01-31 17:45:02" from a DOS date and time.
std::string Stored_Stamp(uint16_t date, uint16_t time);
// "R-HA": read-only, hidden, system, archive, '-' for each not set.
std::string Stored_Attributes(uint8_t attributes);

// Walks a container's body telling each entry with its path; stops when a
// callback returns false or a break came.
class Stored_Walk : public CFS_Walk_Visitor {
 public:
  explicit Stored_Walk(const CFS_Container* container);
  // Walks from the kind byte; true when the walk reached the body's end.
  bool Run();
  const CFS_Walker& walker() const { return walker_; }
  uint8_t kind() const { return kind_; }

 protected:
  virtual bool On_File(const CFS_File_Entry& entry, int64_t entry_pos, const Stored_Path& path) = 0;
  virtual bool On_Dir(const CFS_Dir_Entry& /*entry*/, const Stored_Path& /*path*/) { return true; }

 private:
  bool File(const CFS_File_Entry& entry, int64_t entry_pos, int depth) final;
  bool Dir(const CFS_Dir_Entry& entry, int64_t entry_pos, int depth) final;
  bool Dir_End(int depth) final;
  Stored_Name Next(const char* dos_name);
  const CFS_Container* container_;
  CFS_Walker walker_;
  Stored_Path path_;
  size_t index_ = 0;
  uint8_t kind_ = 0xFF;
};

// Finds the entry a query names (Stored_Path_Matches), file or directory.
class Stored_Finder final : public Stored_Walk {
 public:
  Stored_Finder(const CFS_Container* container, const std::string& query)
      : Stored_Walk(container), query_(query) {}
  bool found = false;
  bool is_dir = false;
  CFS_File_Entry entry;
  int64_t entry_pos = 0;
  Stored_Path path;  // of the entry found

 private:
  bool On_File(const CFS_File_Entry& e, int64_t pos, const Stored_Path& at) override;
  bool On_Dir(const CFS_Dir_Entry& e, const Stored_Path& at) override;
  std::string query_;
};
