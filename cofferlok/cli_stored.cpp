/*
 * Gives stored entries their paths and lets a query pick one out. Stored_Walk receives the
 * container walker's callbacks, keeps the directories now open in path_, and hands each entry with
 * its full path to On_File or On_Dir. Host names are paired with entries purely by their order in
 * the walk. A false return from a callback ends the walk, which is how Stored_Finder stops at its
 * first match.
 */
#include "cofferlok/cli_stored.h"

#include <strings.h>

#include <cstdio>

#include "cofferlok/cli_terminal.h"
#include "container/open_container.h"
#include "container/records.h"
#include "platform/dos/dos_attrib.h"

namespace {

bool Separator(char c) {
  return c == '/' || c == '\\';
}

// Does query, from pos, name path's parts from part on?
bool Match_From(const std::string& query, size_t pos, const Stored_Path& path, size_t part) {
  if (part == path.size()) return pos == query.size();
  const Stored_Name& name = path[part];
  // Both names are tried, the host name first, and a failed remainder falls back to the other.
  // Comparing whole names instead of splitting the query lets a host name "a\b" match "a\b/c",
  // where a split would give three parts.
  for (int by_dos = 0; by_dos < 2; ++by_dos) {
    const std::string& candidate = by_dos ? name.dos : name.host;
    size_t end = pos + candidate.size();
    // An empty name would match without using up any of the query.
    if (candidate.empty() || end > query.size()) continue;
    bool same = by_dos ? strncasecmp(query.c_str() + pos, candidate.c_str(), candidate.size()) == 0
                       : query.compare(pos, candidate.size(), candidate) == 0;
    if (!same) continue;
    bool last = part + 1 == path.size();
    if (last && end == query.size()) return true;
    if (!last && end < query.size() && Separator(query[end]) &&
        Match_From(query, end + 1, path, part + 1))
      return true;
  }
  return false;
}

}  // namespace

std::string Stored_Path_Text(const Stored_Path& path) {
  std::string text;
  for (const Stored_Name& name : path) {
    if (!text.empty()) text += '/';
    text += name.host;
  }
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

bool Stored_Path_Matches(const std::string& query, const Stored_Path& path) {
  if (path.empty()) return false;
  size_t start = !query.empty() && Separator(query[0]) ? 1 : 0;
  return Match_From(query, start, path, 0);
}

std::string Stored_Stamp(uint16_t date, uint16_t time) {
  char text[24];
  // Date 0x5C3F splits into 46, 1 and 31, giving 2026-01-31. Time 0x8DA1 splits into 17, 45 and 1,
  // giving 17:45:02, as seconds are stored halved.
  snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1980u + (date >> 9),
           (date >> 5) & 15u, date & 31u, time >> 11, (time >> 5) & 63u, (time & 31u) * 2);
  return text;
}

std::string Stored_Attributes(uint8_t a) {
  std::string text = "----";
  if (a & kDosAttrReadOnly) text[0] = 'R';
  if (a & kDosAttrHidden) text[1] = 'H';
  if (a & kDosAttrSystem) text[2] = 'S';
  if (a & kDosAttrArchive) text[3] = 'A';
  return text;
}

Stored_Walk::Stored_Walk(const CFS_Container* container) : container_(container) {}

bool Stored_Walk::Run() {
  walker_ = CFS_Container_Walker(container_, kPassBlockBytes);
  if (!walker_.stream) return false;
  if (!CFS_Read_Kind(walker_.stream, &kind_)) return false;
  // Reading the kind byte moved the stream, so the walker is taken afresh. The visitor is set
  // after this assignment, which would overwrite it.
  walker_ = CFS_Container_Walker(container_, kPassBlockBytes);
  walker_.visitor = this;
  path_.clear();
  index_ = 0;
  return CFS_Walk_Container(&walker_);
}

// Must be called exactly once for each file and directory, since a skipped or repeated call would
// shift the names of all later entries. Entries past the table's end get their DOS name.
Stored_Name Stored_Walk::Next(const char* dos_name) {
  const std::vector<std::string>& hosts = CFS_Container_Host_Names(container_);
  Stored_Name name{index_ < hosts.size() ? hosts[index_] : dos_name, dos_name};
  ++index_;
  return name;
}

bool Stored_Walk::File(const CFS_File_Entry& entry, int64_t entry_pos, int) {
  if (Cli_Interrupted()) return false;
  path_.push_back(Next(entry.name));
  bool go_on = On_File(entry, entry_pos, path_);
  path_.pop_back();
  return go_on;
}

// Unlike a file's, a directory's name stays on the path for the entries inside it, until Dir_End
// removes it.
bool Stored_Walk::Dir(const CFS_Dir_Entry& entry, int64_t, int) {
  if (Cli_Interrupted()) return false;
  path_.push_back(Next(entry.name));
  return On_Dir(entry, path_);
}

bool Stored_Walk::Dir_End(int) {
  if (!path_.empty()) path_.pop_back();
  return true;
}

bool Stored_Finder::On_File(const CFS_File_Entry& e, int64_t pos, const Stored_Path& at) {
  if (!Stored_Path_Matches(query_, at)) return true;
  found = true;
  entry = e;
  entry_pos = pos;
  // A copy is needed, as the walk pops its own path once this returns.
  path = at;
  return false;
}

// Leaves entry and entry_pos unset, so callers must test is_dir before using them.
bool Stored_Finder::On_Dir(const CFS_Dir_Entry&, const Stored_Path& at) {
  if (!Stored_Path_Matches(query_, at)) return true;
  found = is_dir = true;
  path = at;
  return false;
}
