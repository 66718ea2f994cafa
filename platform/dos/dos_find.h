#pragma once
#include <cstdint>

// The 44-byte search record of find first / find next (the DOS DTA).
struct __attribute__((packed)) Dos_FindRec {
  uint8_t reserved[21];  // search state of the layer
  uint8_t attrib;
  uint16_t time;
  uint16_t date;
  int32_t size;
  char name[13];
  uint8_t spare;
};
static_assert(sizeof(Dos_FindRec) == 44, "DOS search record is 44 bytes");

// Find first (INT 21h 4Eh): pattern like "*.*", "C:\\DIR\\*.CLF" or a plain
// name; attrib as DOS (hidden, system and directory entries only when asked
// for; read-only and archive do not restrict). Entries come in directory
// order, "." and ".." first outside a root. 0, or 2/3/18 and others.
int Dos_FindFirst(const char* pattern, uint8_t attrib, Dos_FindRec* rec);
// Find next (INT 21h 4Fh): 0, or 18 when no more entries match.
int Dos_FindNext(Dos_FindRec* rec);
// Releases the layer's state of a search that is abandoned before its end
// (optional: an abandoned search is forgotten after many others).
void Dos_FindClose(Dos_FindRec* rec);
