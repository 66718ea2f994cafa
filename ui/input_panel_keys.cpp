/*
 * Translates a key, given as character and scan code, into an edit action. IPinitKB flattens a
 * null-ended array of key lists, each closed by kIpEndOfList, into one table shared by the whole
 * program, and IP_KeyLookup searches it. The field editor and the key filters both depend on that
 * table, so it must be built before a field is edited; until then a lookup finds nothing.
 */
#include <cstdlib>
#include <memory>

#include "platform/bios/console.h"
#include "ui/input_panel.h"

namespace {

struct KeyEntry {
  PcKey key;
  int16_t action;
};

// The block comes from IP_Alloc, so it goes back through free, as in IP_Free, and not through
// delete[].
struct Release {
  void operator()(KeyEntry* p) const { std::free(p); }
};

// The table in the order of the lists; a later entry overrides an earlier
// one. One block from IP_Alloc, so that a failing allocator shows here too.
std::unique_ptr<KeyEntry[], Release> g_table;
size_t g_count = 0;
// Kept apart from g_table because lists without entries leave the pointer null and still count as
// built.
bool g_built = false;

void FreeEntries() {
  g_table.reset();
  g_count = 0;
  g_built = false;
}

}  // namespace

// Many keys are listed twice because the separate cursor keys of an enhanced keyboard report E0h
// where the keypad reports 00h.
const IP_KeyPair IP_Edit_Keys[] = {
    {kIpActEsc, 0x1B, 0x01},
    {kIpActLeft, 0x00, 0x4B},
    {kIpActLeft, 0xE0, 0x4B},
    {kIpActRight, 0x00, 0x4D},
    {kIpActRight, 0xE0, 0x4D},
    {kIpActHome, 0x00, 0x47},
    {kIpActHome, 0xE0, 0x47},
    {kIpActEnd, 0x00, 0x4F},
    {kIpActEnd, 0xE0, 0x4F},
    {kIpActLastNonBlank, 0x00, 0x75},
    {kIpActNextWord, 0x00, 0x74},
    {kIpActNextWord, 0xE0, 0x74},
    {kIpActPrevWord, 0x00, 0x73},
    {kIpActPrevWord, 0xE0, 0x73},
    {kIpActDeleteWord, 0x14, 0x14},
    {kIpActWordStart, 0x02, 0x30},
    {kIpActWordEnd, 0x05, 0x12},
    {kIpActNextBlank, 0x00, 0x3E},
    {kIpActPrevBlank, 0x00, 0x3D},
    {kIpActNextNonBlank, 0x0E, 0x31},
    {kIpActPrevNonBlank, 0x10, 0x19},
    {kIpActDelete, 0x00, 0x53},
    {kIpActDelete, 0xE0, 0x53},
    {kIpActBackspace, 0x08, 0x0E},
    {kIpActCtrlH, 0x08, 0x23},
    // The old table's code for Ctrl-F10 (5Fh) is what a PC keyboard sends for
    // Ctrl-F2; the key Ctrl-F10 really sends (67h) clears the field too.
    {kIpActClear, 0x00, 0x5F},
    {kIpActClear, 0x00, 0x67},
    {kIpActBlankRow, 0x00, 0x3C},
    {kIpActInsert, 0x00, 0x17},
    {kIpActOvertype, 0x00, 0x13},
    {kIpActToggleMode, 0x00, 0x52},
    {kIpActToggleMode, 0xE0, 0x52},
    {kIpActRestore, 0x00, 0x2D},
    {kIpEndOfList, 0, 0},
};

// Besides Enter, the scan codes of F10 (44h), Up (48h) and Down (50h) accept the field.
const IP_KeyPair IP_Panel_Keys[] = {
    {kIpActAccept, 0x0D, 0x1C}, {kIpActAccept, 0x0D, 0xE0}, {kIpActAccept, 0x00, 0x44},
    {kIpActAccept, 0x00, 0x48}, {kIpActAccept, 0xE0, 0x48}, {kIpActAccept, 0x00, 0x50},
    {kIpActAccept, 0xE0, 0x50}, {kIpEndOfList, 0, 0},
};

int IPinitKB(const IP_KeyPair* const* lists) {
  // The old table goes before the new one is allocated, so a failed rebuild leaves no bindings at
  // all.
  if (g_table || g_built) FreeEntries();
  size_t count = 0;
  for (const IP_KeyPair* const* l = lists; l && *l; ++l)
    for (const IP_KeyPair* p = *l; p->action != kIpEndOfList; ++p) ++count;
  if (count > 0) g_table.reset(static_cast<KeyEntry*>(IP_Alloc(sizeof(KeyEntry) * count)));
  if (count > 0 && !g_table) {
    Con_Puts("\n\nIPinitKB - Failed: Memory Error\a\a\a\n");
    FreeEntries();
    return 1;
  }
  // Filling starts at a g_count of 0, and the same walk as in the count above keeps it within the
  // block.
  for (; lists && *lists; ++lists)
    for (const IP_KeyPair* p = *lists; p->action != kIpEndOfList; ++p)
      g_table[g_count++] = KeyEntry{PcKey{p->ch, p->scan}, p->action};
  g_built = true;
  return 0;
}

int IP_KeyLookup(PcKey key) {
  // Searching from the end is what lets a later list override an earlier one.
  for (size_t i = g_count; i > 0; --i)
    if (g_table[i - 1].key == key) return g_table[i - 1].action;
  return kIpActNone;
}

void IP_FreeKeyTable() {
  FreeEntries();
}

bool IP_KeyTableBuilt() {
  return g_built;
}
