/*
 * Builds containers from small in-memory trees that break a rule of restoring: names that clash
 * within one directory, or nesting beyond the DOS path limit. Table pairs each public case with
 * its tree, and Unrestorable_Cases hands out only the case part. Write_Unrestorable finds the tree
 * again by the case's text and writes it through Write_Node and Write_Content, which call each
 * other down the tree.
 */
#include "tests/support/unrestorable_containers.h"

#include <cstdio>
#include <cstring>

#include "container/container.h"
#include "container/container_buffers.h"
#include "container/content_pump.h"
#include "container/key_schedule.h"
#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_path.h"
#include "platform/secret/secret_buffer.h"

namespace {

struct Node {
  const char* dos;
  const char* host;  // the secure format's host name
  bool dir;
  std::vector<Node> entries;
};

Node F(const char* dos, const char* host) {
  return {dos, host, false, {}};
}
Node D(const char* dos, const char* host, std::vector<Node> entries) {
  return {dos, host, true, std::move(entries)};
}

// A chain of directories named ABCDEFGH, `depth` of them with TOP, and a
// file in the last: at a drive's root its path is 2 + 9 * depth long.
Node Chain(int depth) {
  // Built from the innermost directory outwards. With depth 28 the directories take 2 + 9 * 28 =
  // 254 characters and \F.TXT adds 6, so the file's path has 260, one more than the 259 allowed.
  Node n = D("ABCDEFGH", "ABCDEFGH", {F("F.TXT", "f.txt")});
  for (int i = 1; i < depth; ++i) n = D("ABCDEFGH", "ABCDEFGH", {n});
  return n;
}

struct Built {
  Unrestorable_Case c;
  Node top;  // stored as a tree
};

const std::vector<Built>& Table() {
  static const std::vector<Built> table = {
      {{"a file stored twice", false, "TOP\\A.TXT is stored twice in one directory"},
       D("TOP", "Top", {F("A.TXT", "a.txt"), F("B.TXT", "b.txt"), F("A.TXT", "a.txt")})},
      {{"two DOS names, one host name", false,
        "TOP\\LONGNA~2.TXT is stored twice in one directory"},
       D("TOP", "Top", {F("LONGNA~1.TXT", "Long Name.txt"), F("LONGNA~2.TXT", "Long Name.txt")})},
      {{"a directory stored twice", false, "TOP\\SUB is stored twice in one directory"},
       D("TOP", "Top", {D("SUB", "sub", {F("A.TXT", "a.txt")}), D("SUB", "sub", {})})},
      {{"a file and a directory of one name", false,
        "TOP\\DOC is stored both as a file and as a directory"},
       D("TOP", "Top", {F("DOC", "doc"), D("DOC", "doc", {F("A.TXT", "a.txt")})})},
      {{"a legacy file stored twice", true, "TOP\\SUB\\A.TXT is stored twice in one directory"},
       D("TOP", "", {D("SUB", "", {F("A.TXT", ""), F("A.TXT", "")})})},
      {{"a legacy file and directory of one name", true,
        "TOP\\DOC is stored both as a file and as a directory"},
       D("TOP", "", {F("DOC", ""), D("DOC", "", {})})},
      {{"nesting no DOS path can hold", false,
        "ABCDEFGH\\F.TXT lies too deep: its DOS path would pass 259 characters"},
       Chain(28)},
  };
  return table;
}

bool Write_Node(FILE* out, const Node& n, bool legacy);

// Each count stands ahead of its entries, so the entries are counted first and then passed over
// twice: files, then directories. A TOP with file DOC and directory DOC gives 1, the file, 1, the
// directory.
bool Write_Content(FILE* out, const Node& dir, bool legacy) {
  uint16_t files = 0, dirs = 0;
  for (const Node& e : dir.entries) ++(e.dir ? dirs : files);
  if (!CFS_Write_Count(out, files)) return false;
  for (const Node& e : dir.entries)
    if (!e.dir && !Write_Node(out, e, legacy)) return false;
  if (!CFS_Write_Count(out, dirs)) return false;
  for (const Node& e : dir.entries)
    if (e.dir && !Write_Node(out, e, legacy)) return false;
  return true;
}

bool Write_Node(FILE* out, const Node& n, bool legacy) {
  // Null means no host name is stored: legacy entries have none.
  const char* host = legacy || !n.host[0] ? nullptr : n.host;
  if (n.dir) {
    CFS_Dir_Entry e;
    std::strncpy(e.name, n.dos, sizeof e.name - 1);
    e.attrib = kDosAttrDirectory;
    // Packed DOS date: years since 1980 from bit 9, month from bit 5, day below, here 46 << 9 | 3
    // << 5 | 9 = 23657.
    e.date = (2026 - 1980) << 9 | 3 << 5 | 9;
    return CFS_Write_Dir_Entry(out, &e, host) && Write_Content(out, n, legacy);
  }
  const uint8_t plain[] = {'x', '\n'};
  CFS_File_Entry e;
  std::strncpy(e.name, n.dos, sizeof e.name - 1);
  e.attrib = kDosAttrArchive;
  e.date = (2026 - 1980) << 9 | 3 << 5 | 9;
  // Must equal the number of bytes encoded and written below.
  e.size = sizeof plain;
  uint8_t code[sizeof plain];
  CFS_Content content;
  return CFS_Write_File_Entry(out, &e, host) && CFS_Content_Begin(out, &content) &&
         CFS_Content_Encode(&content, plain, code, sizeof plain) &&
         CFS_Write_Chunk(out, code, sizeof code);
}

}  // namespace

const std::vector<Unrestorable_Case>& Unrestorable_Cases() {
  // Copied once on first use, so the returned reference stays valid for later calls.
  static const std::vector<Unrestorable_Case> cases = [] {
    std::vector<Unrestorable_Case> out;
    for (const Built& b : Table()) out.push_back(b.c);
    return out;
  }();
  return cases;
}

bool Write_Unrestorable(const Unrestorable_Case& c, const std::string& host_path) {
  const Built* built = nullptr;
  // Compares the text, not the address, so a copy of a case works too; an unknown one returns
  // false before any file is made.
  for (const Built& b : Table())
    if (std::strcmp(b.c.what, c.what) == 0) built = &b;
  if (!built) return false;
  // The one pointer stands for all three buffers. They are kept for later calls, not freed here.
  if (!Pass_Block_Buffer) {
    Container_Path = static_cast<char*>(Secret_Alloc(kPathSize));
    CFS_Pass_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
    Pass_Block_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
  }
  FILE* out = std::fopen(host_path.c_str(), "w+b");
  if (!out) return false;
  // The && chain keeps the order of the format and stops at the first step that fails.
  bool ok =
      CFS_Begin_Container_With(out, "Open Sesame", c.legacy ? CFS_FORMAT_LEGACY : CFS_FORMAT_SECURE,
                               kProfileFast, nullptr) &&
      CFS_Write_Kind(out, CFS_KIND_TREE) && Write_Node(out, built->top, c.legacy) &&
      CFS_Finish_Container(out);
  // Abandoned while the stream is still open, and only after a failure; CFS_Forget_Container below
  // runs either way.
  if (!ok) CFS_Abandon_Container();
  std::fclose(out);
  CFS_Forget_Container();
  return ok;
}
