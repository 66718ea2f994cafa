/*
 * Lays out a file list as a menu window: the directory path and a rule on top, then one item per
 * file in two or four columns, then a closing line. Each file's row and column are saved in its
 * entry so that a later pick can be traced back to it. The new window is made current while it is
 * filled, and the caller's window is selected again on success and on failure.
 */
#include <cstdio>
#include <cstring>

#include "platform/bios/console.h"
#include "platform/dos/dos_path.h"
#include "tree/dir_tree.h"
#include "tree/file_list.h"
#include "tree/file_list_parts.h"

namespace {

constexpr int kFirstRow = 2;
constexpr int kFirstCol = 4;
constexpr int kWrapCol = 64;
constexpr int kRuleLength = 74;

// Text in the window's own colours fg/bg taken from a PC attribute.
void Put(Window w, int row, int col, const char* text, uint16_t attr) {
  if (col >= w->cols) return;
  WN_PutText(row, col, 0, text, attr & 0x0F, (attr >> 4) & 0x0F, 0);
}

// Items default to the menu's third colour; each gets its own.
void SetItemColour(Menu m, uint16_t attr) {
  // Colours the item added last, so call it right after the item is installed.
  MN_SetItemColour(m, static_cast<int>(m->items.size()) - 1, static_cast<uint8_t>(attr));
}

int ItemFailed(FNode* list) {
  Con_Printf("Error %d while installing item\n", KT_Error());
  MN_Destroy(list->window);
  // Cleared so that FT_FreeList does not destroy the window a second time. The caller selects its
  // former window before coming here.
  list->window = nullptr;
  return -1;
}

}  // namespace

int FT_BuildWindow(FNode* list, int min_rows, uint16_t normal, uint16_t highlight,
                   uint16_t attribute, uint16_t lines) {
  if (!list || (list->columns != 2 && list->columns != 4)) {
    KT_SetError(!list ? kErrBadWindow : kErrBadColumns);
    Con_Printf("Error %d while creating menu\n", KT_Error());
    return -1;
  }
  // Rounds the file rows up and adds four: ten files in four columns take (10 + 3) / 4 = 3 rows, 7
  // in all. Names fill rows 2 to 4, the closing line is row 5 and row 6 stays blank.
  int rows = (list->count + list->columns - 1) / list->columns + 4;
  if (rows < min_rows) rows = min_rows;
  Menu m = MN_Create(rows, kFT_Width, static_cast<uint8_t>(normal), static_cast<uint8_t>(highlight),
                     static_cast<uint8_t>(attribute), static_cast<uint8_t>(normal), 0);
  if (!m) {
    Con_Printf("Error %d while creating menu\n", KT_Error());
    return -1;
  }
  list->window = m;
  Window before = WN_Current();
  WN_Select(m->win);

  // Header: the directory's path, closed by a corner that joins the rule.
  char path[kPathSize];
  if (!FT_DirPath(list, path)) path[0] = 0;
  int len = static_cast<int>(std::strlen(path));
  if (!MN_Item(m, 0, kFirstCol, 0, path)) {
    WN_Select(before);
    return ItemFailed(list);
  }
  SetItemColour(m, lines);
  Put(m->win, 0, len + kFirstCol, "\xBF", lines);
  char rule[kRuleLength + 1];
  rule[0] = '\xDA';
  std::memset(rule + 1, 0xC4, kRuleLength - 2);
  rule[kRuleLength - 1] = '\xBF';
  rule[kRuleLength] = 0;
  // The rule is drawn from column 1, so index len + 3 falls on column len + 4, right below the
  // corner that ends the path. With a path of 3 characters both are in column 7.
  if (len + 3 < kRuleLength) rule[len + 3] = '\xC1';
  Put(m->win, 1, 1, rule, lines);

  int row = kFirstRow, col = kFirstCol;
  for (FT_Entry* e = list->first; e; e = e->next) {
    // The item answers to its first letter in both cases: a name starting with R gets the keys
    // "Rr". Other characters give one key.
    char keys[3] = {e->name[0], 0, 0};
    char c = e->name[0];
    if (c >= 'A' && c <= 'Z') keys[1] = static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') keys[1] = static_cast<char>(c - 'a' + 'A');
    if (!mnitmkey(m, row, col, 0, e->name, keys, 0)) {
      WN_Select(before);
      return ItemFailed(list);
    }
    SetItemColour(m, FT_HasAttrColour(e->attribute) ? attribute : normal);
    e->row = row;
    e->col = col;
    if (list->columns == 2) {
      // The size is right-aligned in the ten columns from col + 13, which leaves one blank before
      // the date at col + 24.
      char text[32];
      std::snprintf(text, sizeof text, "%10ld", static_cast<long>(e->size));
      Put(m->win, row, col + 13, text, lines);
      // Day and month are masked out and the year is cut to two digits. For 5 March 1999 the year
      // field is 19 and (19 + 80) % 100 = 99, giving " 3-05-99"; for 2005 it is 25 and prints as
      // 05.
      unsigned day = e->date & 0x1F, month = (e->date >> 5) & 0x0F;
      unsigned year = ((e->date >> 9) + 80) % 100;
      std::snprintf(text, sizeof text, "%2u-%2.2u-%2.2u", month, day, year);
      Put(m->win, row, col + 24, text, lines);
      col += 36;
    } else {
      col += 18;
    }
    // Names start in columns 4 and 40 with details, or 4, 22, 40 and 58 without; the next step
    // reaches 76 in both layouts and wraps.
    if (col >= kWrapCol) {
      col = kFirstCol;
      ++row;
    }
  }
  // The closing line goes under the last row of names.
  if (col != kFirstCol) ++row;
  if (list->left_out > 0) {
    // A list cut at its 16-bit count says so where it ends.
    char text[80];
    std::snprintf(text, sizeof text, "Only the first %d files are listed; %ld more are not shown",
                  static_cast<int>(list->count), static_cast<long>(list->left_out));
    Put(m->win, row, kFirstCol, text, lines);
  } else if (list->first) {
    Put(m->win, row, 32, "End of Directory", lines);
  } else {
    Put(m->win, row, kFirstCol, "NO FILES FOUND!", normal);
  }

  WN_SetOption(m->win, kOptScrollLeft, 16);
  WN_SetOption(m->win, kOptScrollRight, 16);
  WN_SetOption(m->win, kOptScrollTop, 2);
  WN_SetOption(m->win, kOptScrollBottom, 2);
  WN_Select(before);
  return 0;
}
