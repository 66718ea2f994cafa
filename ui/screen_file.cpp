/*
 * Packs window pictures into run-length coded planes, unpacks them, and moves whole tables of them
 * between memory and a stream. A picture has two planes, characters and attributes, coded
 * separately. Reading keeps the planes compressed; NVW_NEW_un_krumble expands one into window
 * cells when a caller asks, and NVW_krumble does the reverse, updating the entry's plane and
 * length together so that NVW_WriteScreens can store them. File fields hold the low byte first,
 * while 16-bit counts inside a plane hold the high byte first. The decoder treats its input as
 * untrusted in length and stops early instead of reading past it.
 */
#include "ui/screen_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/bios/console.h"
#include "platform/dos/dos_stream.h"

namespace {

// Kinds of command, the top three bits of a command byte.
constexpr int kEnd = 0;       // 00h-1Fh
constexpr int kInvalid = 1;   // 20h-3Fh
constexpr int kLit8 = 2;      // 40h: L, data
constexpr int kLit16 = 3;     // 60h: L high, L low, data
constexpr int kPat8 = 4;      // 80h+n: R, pattern
constexpr int kPat16 = 5;     // A0h+n: R high, R low, pattern
constexpr int kLitShort = 6;  // C0h+n: data
// Repeats the next n commands R times. The decoder accepts this kind, but the encoder below does
// not produce it.
constexpr int kGroup = 7;     // E0h+n: R

FILE* Open_Screen_File(const char* dos_path) {
  return Dos_FOpen(dos_path, "rb");
}

// State of one plane being decoded.
struct Decoder {
  Cell* image;
  long count;
  int plane;
  const uint8_t* src;
  size_t len;
  size_t pos = 0;
  long done = 0;

  // Counts cells, not input bytes, and touches one half of a cell, so decoding one plane leaves
  // the other intact.
  void Put(uint8_t b) {
    if (done >= count) return;
    if (plane == kPlaneChars) {
      image[done].ch = b;
    } else {
      image[done].attr = b;
    }
    ++done;
  }

  // Runs one command at pos; false when decoding ends (end byte, corrupted
  // data, or a command that runs off the end of the buffer). Groups are taken
  // apart by Run, so a group seen here lies inside another one.
  bool Command() {
    if (pos >= len) return false;
    const uint8_t b = src[pos];
    // The low five bits carry a small count: C5h splits into kind 6 and n = 5, a literal of five
    // bytes.
    const int n = b & 0x1F;
    size_t head = 0;  // command bytes before the data
    size_t reps = 1, data = 0;
    switch (b >> 5) {
      case kEnd:
        return false;
      case kGroup:
      case kInvalid:
        Con_Printf("NVW_NEW_un_krumble:Corrupted data format ");
        Con_Printf("count=%ld\n", done);
        return false;
      case kLit8:
        // The count bytes must lie inside the buffer before they are read; the data is checked
        // separately below.
        if (pos + 2 > len) return false;
        head = 2;
        data = src[pos + 1];
        break;
      case kLit16:
        if (pos + 3 > len) return false;
        head = 3;
        data = (size_t{src[pos + 1]} << 8) | src[pos + 2];
        break;
      case kPat8:
        if (pos + 2 > len) return false;
        head = 2;
        reps = src[pos + 1];
        data = n;
        break;
      case kPat16:
        if (pos + 3 > len) return false;
        head = 3;
        reps = (size_t{src[pos + 1]} << 8) | src[pos + 2];
        data = n;
        break;
      case kLitShort:
        head = 1;
        data = n;
        break;
    }
    // Checked before any cell is written, so a command whose data is cut off changes nothing.
    if (pos + head + data > len) return false;
    const uint8_t* bytes = src + pos + head;
    // An empty pattern repeated 65535 times must cost nothing.
    for (size_t r = 0; data > 0 && r < reps && done < count; ++r) {
      for (size_t i = 0; i < data && done < count; ++i) Put(bytes[i]);
    }
    pos += head + data;
    return true;
  }

  // Unwraps one level of grouping, treating a plain command as a group of one run once. Each
  // repetition rewinds pos to the first command of the group, and the last one leaves pos behind
  // it. For E2h 03h, the two commands after the header run three times.
  void Run() {
    while (done < count && pos < len) {
      int n = 1, reps = 1;
      const bool group = (src[pos] >> 5) == kGroup;
      if (group) {
        if (pos + 2 > len) return;
        n = src[pos] & 0x1F;
        reps = src[pos + 1];
        pos += 2;
      }
      const size_t first = pos;
      for (int r = 0; r < reps && done < count; ++r) {
        pos = first;
        for (int i = 0; i < n && done < count; ++i) {
          if (!Command()) {
            // Marks the plane as finished to end both loops; cells not yet written keep their
            // contents.
            done = count;
            return;
          }
        }
      }
    }
  }
};

// Output of the encoder, sized for the worst case of the plane.
struct Encoder {
  uint8_t* out;
  size_t len = 0;

  void Byte(long b) { out[len++] = static_cast<uint8_t>(b); }

  // Picks the shortest header for the length: 5 cells give C5h, 200 give 40h C8h, and 300 give 60h
  // 01h 2Ch, each followed by the cells themselves.
  void Literal(const uint8_t* cells, long n) {
    if (n < 32) {
      Byte(0xC0 + n);
    } else if (n < 256) {
      Byte(0x40);
      Byte(n);
    } else {
      Byte(0x60);
      Byte(n >> 8);
      Byte(n & 0xFF);
    }
    std::memcpy(out + len, cells, n);
    len += n;
  }

  // The caller keeps p at 30 or less, so it fits the five low bits of the command byte. Only one
  // copy of the pattern is stored, after the repeat count.
  void Pattern(const uint8_t* cells, int p, long reps) {
    if (reps < 256) {
      Byte(0x80 + p);
      Byte(reps);
    } else {
      Byte(0xA0 + p);
      Byte(reps >> 8);
      Byte(reps & 0xFF);
    }
    std::memcpy(out + len, cells, p);
    len += p;
  }
};

// Complete back-to-back repetitions of the first p cells, at most 32767.
long Repeats(const uint8_t* cells, long n, int p) {
  long reps = 1;
  while (reps < 32767 && (reps + 1) * p <= n && std::memcmp(cells, cells + reps * p, p) == 0) {
    ++reps;
  }
  return reps;
}

// A shown window is removed from the display before it is destroyed, because its handle is no
// longer usable afterwards.
void FreeEntry(NVW_Screen* s) {
  if (s->window) {
    if (s->window->shown) WN_Remove(s->window);
    WN_Destroy(s->window);
    s->window = nullptr;
  }
  s->char_plane.clear();
  s->attr_plane.clear();
}

bool ReadU16(FILE* f, uint16_t* v) {
  uint8_t b[2];
  if (std::fread(b, 1, 2, f) != 2) return false;
  *v = static_cast<uint16_t>(b[0] | (b[1] << 8));
  return true;
}

bool WriteU16(FILE* f, uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
  return std::fwrite(b, 1, 2, f) == 2;
}

bool ReadPlane(FILE* f, size_t n, std::vector<uint8_t>* plane) {
  plane->resize(n);
  return n == 0 || std::fread(plane->data(), 1, n, f) == n;
}

// The order is fixed by the format and must match NVW_WriteScreens: two lengths, five position and
// attribute bytes, then both planes. The lengths come first because they size the plane reads.
bool ReadEntry(FILE* f, NVW_Screen* s) {
  uint8_t pos[5];
  if (!ReadU16(f, &s->nc) || !ReadU16(f, &s->na)) return false;
  if (std::fread(pos, 1, 5, f) != 5) return false;
  s->row = pos[0];
  s->col = pos[1];
  s->width = pos[2];
  s->height = pos[3];
  s->attr = pos[4];
  return ReadPlane(f, s->nc, &s->char_plane) && ReadPlane(f, s->na, &s->attr_plane);
}

}  // namespace

int NVW_ReadScreens(const char* dos_path, Screen_Table** slot) {
  if (!slot || !dos_path) return 0;
  FILE* f = Open_Screen_File(dos_path);
  if (!f) return 0;
  const int ok = NVW_ReadScreenStream(f, slot);
  std::fclose(f);
  return ok;
}

int NVW_ReadScreenStream(FILE* f, Screen_Table** slot) {
  if (!slot || !f) return 0;
  // The old table goes before the new count is read, so a failed read leaves the slot null.
  // Windows owned by the old screens go with it. The stream stays open for the caller.
  if (*slot) {
    NVW_FreeScreens(*slot);
    *slot = nullptr;
  }
  uint16_t n = 0;
  if (!ReadU16(f, &n)) return 0;
  auto* table = new (std::nothrow) Screen_Table;
  if (!table) return 0;
  table->screens.resize(n);
  for (int i = 0; i < n; ++i) {
    if (!ReadEntry(f, &table->screens[i])) {
      // A short file gives no table at all rather than screens of garbage.
      NVW_FreeScreens(table);
      return 0;
    }
  }
  *slot = table;
  return 1;
}

void NVW_FreeScreens(Screen_Table* table) {
  if (!table) return;
  for (NVW_Screen& s : table->screens) FreeEntry(&s);
  if (NVW_Table == table) NVW_Table = nullptr;
  delete table;
}

void NVW_NEW_un_krumble(Cell* image, long count, const NVW_Screen* entry, int plane) {
  if (!image || !entry || count <= 0) return;
  const std::vector<uint8_t>& data = plane == kPlaneChars ? entry->char_plane : entry->attr_plane;
  // Takes the smaller of the recorded length and the actual buffer size, so a mismatch cannot lead
  // the decoder past the vector.
  size_t len = std::min<size_t>(plane == kPlaneChars ? entry->nc : entry->na, data.size());
  Decoder d{image, count, plane, data.data(), len};
  if (!d.src) return;
  d.Run();
}

// Greedy encoder: at each position it looks for the repeating pattern that covers the most cells,
// and collects cells without one into a pending literal. ABABAB becomes 82h 03h 41h 42h and the
// end byte. Zero cells still give the end byte, so a successful length is at least 1.
int NVW_krumble(const Cell* image, long count, NVW_Screen* entry, int plane) {
  if (!entry || count < 0 || (!image && count > 0)) return 0;
  std::vector<uint8_t> buffer(static_cast<size_t>(count ? count : 1));
  uint8_t* cells = buffer.data();
  // Literal runs add at most 3 bytes each and patterns never grow the data.
  std::vector<uint8_t> out(2 * static_cast<size_t>(count) + 16);
  for (long i = 0; i < count; ++i) cells[i] = plane == kPlaneChars ? image[i].ch : image[i].attr;

  Encoder e{out.data()};
  long at = 0, n = count;
  long lit = 0, lit_start = 0;
  while (n > 0) {
    int best_p = 0;
    long best_r = 0;
    // A pattern needs room for two copies. On equal coverage the shorter one found first stays, so
    // eight equal cells are coded with p = 1.
    for (int p = 1; p <= 30 && 2L * p <= n; ++p) {
      const long r = Repeats(cells + at, n, p);
      // The pattern must beat the plain cells including its header of 2 or 3 bytes. Three equal
      // cells would cost 3 bytes and stay literal; four cost the same 3 and are packed.
      const bool saves = r < 256 ? p * r > p + 2 : p * r > p + 3;
      if (r > 1 && p * r > best_p * best_r && (best_p == 0 || p < best_p * best_r) && saves) {
        best_p = p;
        best_r = r;
      }
    }
    // The pending literal has to be written ahead of the pattern, since the decoder fills cells
    // strictly in order. A long literal is also split here to keep its length within two bytes.
    if ((best_p || lit == 32767) && lit > 0) {
      e.Literal(cells + lit_start, lit);
      lit = 0;
    }
    if (!best_p) {
      if (lit == 0) lit_start = at;
      ++lit;
      ++at;
      --n;
      continue;
    }
    e.Pattern(cells + at, best_p, best_r);
    at += best_p * best_r;
    n -= best_p * best_r;
  }
  if (lit > 0) e.Literal(cells + lit_start, lit);
  e.Byte(0x00);

  // Tested before the entry is touched, so an oversized result leaves its old plane and length in
  // place.
  if (e.len > 0xFFFF) return 0;
  out.resize(e.len);
  out.shrink_to_fit();
  (plane == kPlaneChars ? entry->char_plane : entry->attr_plane) = std::move(out);
  (plane == kPlaneChars ? entry->nc : entry->na) = static_cast<uint16_t>(e.len);
  return static_cast<int>(e.len);
}

int NVW_WriteScreens(FILE* f, const Screen_Table* table) {
  if (!f || !table || table->count() > 0xFFFF) return 0;
  if (!WriteU16(f, static_cast<uint16_t>(table->count()))) return 0;
  for (const NVW_Screen& s : table->screens) {
    // Refuses a length larger than its buffer, which would make the write below read past it.
    // Earlier records may already be in the stream when this fails.
    if (s.nc > s.char_plane.size() || s.na > s.attr_plane.size()) return 0;
    const uint8_t pos[5] = {s.row, s.col, s.width, s.height, s.attr};
    if (!WriteU16(f, s.nc) || !WriteU16(f, s.na) || std::fwrite(pos, 1, 5, f) != 5) return 0;
    if (s.nc && std::fwrite(s.char_plane.data(), 1, s.nc, f) != s.nc) return 0;
    if (s.na && std::fwrite(s.attr_plane.data(), 1, s.na, f) != s.na) return 0;
  }
  // Flushing brings out write errors that buffering has held back; closing the stream is left to
  // the caller.
  return std::fflush(f) == 0;
}
