/*
 * Lets the user pick a drive from a two-column popup and returns its entry in DT_Drives, or null
 * when nothing was picked or there are no drives. CFS_DriveMenu lays out one item per drive, shows
 * the shared frame window and runs the menu over it. DriveChosen, called back for an item, finds
 * the drive by the item's position, prepares it and leaves it in the Drive_Choice that both share
 * through the menu's context pointer.
 */
#include "tree/drive_menu.h"

#include <array>
#include <vector>

#include "kit/menu.h"
#include "tree/dir_tree.h"
#include "tree/shared_windows.h"
#include "tree/tree_notice.h"
#include "ui/display.h"
#include "ui/key_lines.h"
#include "ui/menu_layer.h"

namespace {

constexpr int kFirstCol = 4;
constexpr int kSecondCol = 10;
constexpr int kMenuWidth = 18;
constexpr int kMinRows = 4;

// The menu being run: its items map back to drives by position.
struct Drive_Choice {
  const MU_Item* items;
  int count;
  DT_Drive* chosen;
};

int DriveChosen(MU_KeyRec*, MU_Pos* pos, void* context) {
  auto* choice = static_cast<Drive_Choice*>(context);
  for (int i = 0; i < choice->count; ++i) {
    // Item i was built from DT_Drives[i], so a matching position gives the drive's index directly;
    // this relies on no two items sharing a cell.
    if (choice->items[i].row != pos->row || choice->items[i].col != pos->col) continue;
    DT_Drive* drive = &DT_Drives[i];
    DT_PrepareOrSay(drive);
    choice->chosen = drive;
    return 1;
  }
  return 1;
}

}  // namespace

DT_Drive* CFS_DriveMenu(int row, int col, const char* help, char highlight) {
  int count = DT_Drive_Count;
  if (count <= 0) return nullptr;
  // Rounded up so that the first column takes the odd drive: 5 drives give 3 rows, with drives 0-2
  // on the left and 3-4 at rows 0-1 on the right.
  int rows = (count + 1) / 2;
  std::vector<MU_Item> items(static_cast<size_t>(count));
  // The items point into these two arrays, which are sized once and must neither grow nor go away
  // while the menu exists.
  std::vector<std::array<char, 5>> texts(static_cast<size_t>(count));
  std::vector<std::array<char, 3>> keys(static_cast<size_t>(count));
  int chosen_row = -1, chosen_col = -1;
  for (int i = 0; i < count; ++i) {
    char letter = DT_Drives[i].name[0];
    texts[i][0] = ' ';
    texts[i][1] = letter;
    texts[i][2] = ':';
    texts[i][3] = ' ';
    texts[i][4] = 0;
    keys[i][0] = letter;
    // Both cases of the letter are listed as keys, "Cc" for drive C; the arithmetic expects an
    // upper-case name.
    keys[i][1] = static_cast<char>(letter - 'A' + 'a');
    keys[i][2] = 0;
    items[i].row = static_cast<int16_t>(i < rows ? i : i - rows);
    items[i].col = static_cast<int16_t>(i < rows ? kFirstCol : kSecondCol);
    items[i].text = texts[i].data();
    items[i].handler = DriveChosen;
    items[i].keys = keys[i].data();
    if (letter == highlight) {
      chosen_row = items[i].row;
      chosen_col = items[i].col;
    }
  }
  Win_Border no_frame;
  MU_Menu menu{};
  menu.count = static_cast<uint16_t>(count);
  menu.flags = 0;
  menu.row = static_cast<int16_t>(row);
  menu.col = static_cast<int16_t>(col);
  menu.height = static_cast<int16_t>(rows < kMinRows ? kMinRows : rows);
  menu.width = kMenuWidth;
  menu.items = items.data();
  menu.name = help ? help : "driveinfo";
  menu.frame = &no_frame;
  menu.read_options = kReadOptions;

  // Stays null unless DriveChosen finds a drive, which is how leaving the menu without a choice
  // becomes a null result.
  Drive_Choice choice{items.data(), count, nullptr};
  menu.context = &choice;
  Show_Shared_Window(Drive_Frame_Window, kDriveFrameScreen);
  uint8_t text = static_cast<uint8_t>(Menu_Attrs[1]);
  uint8_t bar = static_cast<uint8_t>(Menu_Attrs[2]);
  Key_Line key_line(kKeysDriveMenu);
  MU_Create(&menu, text, bar, text);
  // Needs the handle, so it follows MU_Create. The row is still -1 when no drive matches
  // `highlight`, and the selection is then left alone.
  if (chosen_row >= 0) MN_Select(menu.handle, chosen_row, chosen_col, 0);
  MU_Popup(&menu, text, bar, text, static_cast<uint8_t>(Menu_Attrs[3]));
  if (Drive_Frame_Window && Drive_Frame_Window->shown) WN_Remove(Drive_Frame_Window);
  return choice.chosen;
}
