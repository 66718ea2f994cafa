#pragma once
// Pieces shared by the disk and container file lists.
#include <cstdint>

#include "tree/file_list.h"

// A new empty list of dir; null with kit error 3 (no dir) or 14 (columns).
FNode* FT_NewList(void* dir, int columns);
// The most files a list holds (its count is 16-bit).
constexpr int kFT_MaxFiles = 32767;
// Appends a zeroed entry after *tail; null when memory runs out.
FT_Entry* FT_Append(FNode* list, FT_Entry** tail, const char* name, uint8_t attribute, int32_t size,
                    uint16_t date);
// The path shown for the list's directory (disk or container path), or null.
const char* FT_DirPath(const FNode* list, char* out);
// True when the item colour of an entry is the attribute colour.
inline bool FT_HasAttrColour(uint8_t attribute) {
  return (attribute & 0x1F) != 0;
}
