#include "platform/dos/dos_find.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_time.h"

namespace dos_host {

namespace {

// DOS keeps a search's state in the record itself; here the record names a
// slot holding a snapshot of the directory listing.
struct Search {
  bool used = false;
  // Must equal the number in bytes 4 to 7 of the record's reserved area.
  uint32_t gen = 0;
  uint64_t last_use = 0;
  // Shared ownership keeps the snapshot alive for as long as this search needs it.
  std::shared_ptr<const DirList> list;
  Fd dir;  // the directory searched, opened beneath its drive's root
  std::string pattern;
  uint8_t attrib = 0;
  bool root = false;
  Dos_FileId found;          // identity of the entry last returned, from its stat
  uint32_t found_index = 0;  // its index + 1; 0 when none
};
constexpr int kSlots = 128;
Search g_slots[kSlots];
uint32_t g_gen = 0;
uint64_t g_clock = 0;

constexpr uint8_t kMagic0 = 'D', kMagic1 = 'S';

// Low byte first whatever the host's order: 0x1234 is stored as 34 12 00 00.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
  // The top byte is cast before shifting, since as an int a value of 128 or more would run into
  // the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Only picks the slot; the caller must clear and fill it. Taking a used one makes its former
// record fail the generation test.
int NewSlot() {
  int best = 0;
  for (int i = 0; i < kSlots; ++i) {
    if (!g_slots[i].used) return i;
    if (g_slots[i].last_use < g_slots[best].last_use) best = i;
  }
  return best;  // the longest unused search is forgotten
}

void Release(int slot) {
  g_slots[slot] = Search();
}

// Entry i of the search: 0 and 1 are "." and ".." outside a root.
bool Candidate(const Search& s, uint32_t index, std::string* dos_name, const char** host_name) {
  // Outside a root, a listing of 3 entries has them at indexes 2 to 4, and 5 ends the search; in a
  // root they are at 0 to 2.
  uint32_t dots = s.root ? 0 : 2;
  if (index < dots) {
    *dos_name = index == 0 ? "." : "..";
    *host_name = index == 0 ? "." : "..";
    return true;
  }
  if (index - dots >= s.list->entries.size()) return false;
  // *host_name will point into the snapshot, so it must not be used after the slot is released.
  const DirEntry& e = s.list->entries[index - dots];
  *dos_name = e.dos;
  *host_name = e.host.c_str();
  return true;
}

Search* SlotOf(const Dos_FindRec* rec) {
  int slot = rec->reserved[2] | (rec->reserved[3] << 8);
  // The slot number comes from the caller's bytes and can be as high as 65535, so its range is
  // checked before g_slots is indexed.
  if (rec->reserved[0] != kMagic0 || rec->reserved[1] != kMagic1 || slot >= kSlots) return nullptr;
  Search& s = g_slots[slot];
  if (!s.used || s.gen != Get32(rec->reserved + 4)) return nullptr;
  return &s;
}

int Step(Dos_FindRec* rec) {
  int slot = rec->reserved[2] | (rec->reserved[3] << 8);
  if (rec->reserved[0] != kMagic0 || rec->reserved[1] != kMagic1 || slot >= kSlots)
    return Fail(kDosNoMoreFiles);
  Search& s = g_slots[slot];
  if (!s.used || s.gen != Get32(rec->reserved + 4)) return Fail(kDosNoMoreFiles);
  // Marks the search as recently used, so that NewSlot gives up others first.
  s.last_use = ++g_clock;
  // The position is kept in the record, not in the slot, so a copied record goes on from its own
  // place.
  uint32_t index = Get32(rec->reserved + 8);
  std::string dos_name;
  const char* host_name = nullptr;
  while (Candidate(s, index, &dos_name, &host_name)) {
    // Moved on before the tests, so that each `continue` reaches the next entry and the value
    // stored on a match is the found index + 1.
    ++index;
    if (dos_name.empty() || !Dos_MatchPattern(s.pattern.c_str(), dos_name.c_str())) continue;
    struct stat st;
    Dos_FileId id;
    // An entry in the snapshot may have been deleted since; it is passed over.
    if (!StatIdAt(s.dir.get(), host_name, &st, &id)) continue;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
    // "." and ".." are plain directories whatever the host marks on them.
    uint8_t attrib =
        dos_name[0] == '.' ? kDosAttrDirectory : HostAttrib(s.dir.get(), host_name, st);
    uint8_t special = attrib & (kDosAttrHidden | kDosAttrSystem | kDosAttrDirectory);
    // Hidden, system and directory entries are returned only when asked for: a hidden directory is
    // skipped if s.attrib has just the directory bit. Other attributes do not matter here.
    if (special & ~s.attrib) continue;
    Put32(rec->reserved + 8, index);
    s.found = std::move(id);
    s.found.host_name = host_name;
    s.found_index = index;
    rec->attrib = attrib;
    uint16_t date = 0, time = 0;
    Dos_PackTime(st.st_mtime, &date, &time);
    rec->date = date;
    rec->time = time;
    // Sizes are capped to fit a signed 32-bit field: a 3 GB file shows as 2147483647.
    rec->size = S_ISREG(st.st_mode)
                    ? static_cast<int32_t>(st.st_size > 0x7FFFFFFF ? 0x7FFFFFFF : st.st_size)
                    : 0;
    // Nothing of a longer name from the previous step may remain behind the new one.
    std::memset(rec->name, 0, sizeof rec->name);
    std::memcpy(rec->name, dos_name.data(), dos_name.size());
    return 0;
  }
  Release(slot);
  // Without its mark the record is refused at once by later calls.
  rec->reserved[0] = 0;
  return Fail(kDosNoMoreFiles);
}

}  // namespace

// Records still held by callers then find their slot unused. g_gen is not set back, so they do not
// match the next searches either.
void ResetSearches() {
  for (int i = 0; i < kSlots; ++i) Release(i);
}

}  // namespace dos_host

int Dos_FindFirst(const char* pattern, uint8_t attrib, Dos_FindRec* rec) {
  using namespace dos_host;
  if (!rec) return Fail(kDosInvalidFunction);
  Resolved r;
  if (int err = Resolve(pattern, &r, kAllowPattern)) return err;
  if (r.dos.empty()) return Fail(kDosNoMoreFiles);  // "C:\" names no entry
  if (r.kind == kDevice) return Fail(kDosNoMoreFiles);
  int err = 0;
  Fd dir;
  std::shared_ptr<const DirList> list;
  // The directory the look-up just listed and opened, when it did.
  if (r.parent_fd && r.parent_fd->ok() && r.parent_list) {
    dir = std::move(*r.parent_fd);
    list = r.parent_list;
  } else {
    list = ListDir(r.drive, r.host, r.host.size() - 1, &err, &dir);
  }
  if (!list) return Fail(kDosPathNotFound);
  int slot = NewSlot();
  Search& s = g_slots[slot];
  s = Search();
  s.used = true;
  s.gen = ++g_gen;
  s.last_use = ++g_clock;
  s.list = list;
  s.dir = std::move(dir);
  s.pattern = r.dos.back();
  s.attrib = attrib;
  s.root = r.dos.size() == 1;
  std::memset(rec, 0, sizeof *rec);
  rec->reserved[0] = kMagic0;
  rec->reserved[1] = kMagic1;
  rec->reserved[2] = static_cast<uint8_t>(slot);
  rec->reserved[3] = static_cast<uint8_t>(slot >> 8);
  Put32(rec->reserved + 4, s.gen);
  Put32(rec->reserved + 8, 0);
  return Step(rec);
}

int Dos_FindNext(Dos_FindRec* rec) {
  if (!rec) return dos_host::Fail(kDosInvalidFunction);
  return dos_host::Step(rec);
}

void Dos_FindClose(Dos_FindRec* rec) {
  using namespace dos_host;
  if (!rec || rec->reserved[0] != kMagic0 || rec->reserved[1] != kMagic1) return;
  int slot = rec->reserved[2] | (rec->reserved[3] << 8);
  // The generation test keeps a stale record from closing a newer search in the same slot.
  if (slot < kSlots && g_slots[slot].used && g_slots[slot].gen == Get32(rec->reserved + 4))
    Release(slot);
  rec->reserved[0] = 0;
}

int Dos_FindId(const Dos_FindRec* rec, Dos_FileId* id) {
  using namespace dos_host;
  Search* s = rec ? SlotOf(rec) : nullptr;
  // The stored position is one past the entry last returned: 5 stands for index 4, and 0 means
  // that none was returned yet.
  uint32_t index = rec ? Get32(rec->reserved + 8) : 0;
  std::string dos_name;
  const char* host_name = nullptr;
  if (!s || index == 0 || !Candidate(*s, index - 1, &dos_name, &host_name))
    return Fail(kDosNoMoreFiles);
  // The newest record's identity was taken with the stat it was made from;
  // an older copy of a record asks again.
  if (s->found_index == index) {
    if (id) *id = s->found;
    return 0;
  }
  Dos_FileId found;
  // The entry is still in the snapshot but may be gone from the directory, hence file not found
  // rather than no more files.
  if (!IdentityAt(s->dir.get(), host_name, &found)) return Fail(kDosFileNotFound);
  found.host_name = host_name;
  if (id) *id = std::move(found);
  return 0;
}
