/*
 * Runs the two-item printer menu and the handlers behind it. Choosing a printer searches PD_Dir
 * for definitions, reads a display name from each and pops up the list; the row picked closes the
 * old printer, rebuilds PD_Name and PD_Path, saves the configuration and runs setup again. Setting
 * the path changes PD_Dir alone, so PD_Path keeps the old definition until a printer is picked.
 * File names are appended to PD_Dir directly, so it has to end in a backslash.
 */
#include "print/printer_setup_select.h"

#include <cstdio>
#include <cstring>

#include "platform/dos/dos_find.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_stream.h"
#include "platform/dos/dos_stream_io.h"
#include "print/printer_setup.h"
#include "print/printer_setup_message.h"
#include "print/printer_setup_ports.h"
#include "tree/dir_tree.h"
#include "tree/drive_menu.h"
#include "tree/selection.h"
#include "ui/display.h"
#include "ui/key_lines.h"

namespace {

constexpr int kDriveMenuRow = 7, kDriveMenuCol = 32;
constexpr int kListRow = 12, kListCol = 45;
constexpr size_t kBaseSize = 14;

uint8_t A(int i) {
  return static_cast<uint8_t>(Attr_Table[i]);
}

int Popup(MU_Menu* menu) {
  return MU_Popup(menu, A(4), A(3), A(4), A(2));
}

// rows and bases run in parallel: the menu row picked is the index of its base. The menu items
// point into rows, so the list must outlive the popup.
struct Printer_List {
  char rows[PRN_LIST_MAX][PRN_ROW_TEXT + 1];
  char bases[PRN_LIST_MAX][kBaseSize];
  int count = 0;
};

// The printer name: the definition's first line, at most 15 characters.
void Read_Printer_Name(FILE* f, char* name) {
  char buf[PRN_TEXT_SIZE + 1] = {};
  size_t n = Dos_FRead(buf, PRN_TEXT_SIZE, f);
  size_t len = 0;
  while (len < n && buf[len] && buf[len] != '\n' && buf[len] != '\r') ++len;
  // Control characters such as a tab become blanks, so that each one still takes a single column
  // in the row.
  for (size_t i = 0; i < len; ++i) {
    unsigned char c = static_cast<unsigned char>(buf[i]);
    name[i] = c < 0x20 || c == 0x7F ? ' ' : buf[i];
  }
  name[len] = '\0';
}

// A row for a definition that can be read; false leaves no row.
bool Add_Row(Printer_List* list, const char* found) {
  // Writes at list->count, so the caller must have checked it against PRN_LIST_MAX. The count goes
  // up only at the end; after a failed open the next file reuses this slot.
  char* base = list->bases[list->count];
  size_t n = 0;
  while (n < 8 && found[n] && found[n] != '.') {
    base[n] = found[n];
    ++n;
  }
  base[n] = '\0';
  std::string path = std::string(PD_Dir) + found;
  FILE* f = Dos_FOpen(path.c_str(), "rb");
  if (!f) return false;
  char name[PRN_TEXT_SIZE + 1];
  Read_Printer_Name(f, name);
  Dos_FClose(f);
  // One blank and a name padded or cut to 15 fill the row exactly: 1 + 15 = PRN_ROW_TEXT.
  std::snprintf(list->rows[list->count], PRN_ROW_TEXT + 1, " %-15.15s", name);
  ++list->count;
  return true;
}

// 18: nothing (more) found.
int Search(const std::string& pattern, Printer_List* list) {
  Dos_FindRec rec;
  int err = Dos_FindFirst(pattern.c_str(), 0, &rec);
  // Nothing has been added at this point, so PRN_Choose can search again with the same list. A
  // result of 0 only means that a file matched; the list may still be empty if none could be
  // opened.
  if (err) return err;
  do {
    // A full list leaves before Dos_FindNext has reported the end, so the search is closed by
    // hand. Further matches are dropped.
    if (list->count >= PRN_LIST_MAX) {
      Dos_FindClose(&rec);
      break;
    }
    Add_Row(list, rec.name);
  } while (Dos_FindNext(&rec) == 0);
  return 0;
}

int PRN_Chosen(MU_KeyRec*, MU_Pos* pos, void* context) {
  auto* list = static_cast<Printer_List*>(context);
  if (pos->row < 0 || pos->row >= list->count) return 1;
  // The old printer is closed while the names still belong to it, and both flags drop before
  // PD_Name and PD_Path change.
  if (PRN_Ports.close) PRN_Ports.close();
  Printer_Open = Printer_Ready = false;
  const char* base = list->bases[pos->row];
  std::memcpy(PD_Name, base, std::strlen(base) + 1);
  // With PD_Dir "C:\PD\" and base "LASER" this gives "C:\PD\LASER.pd".
  std::snprintf(PD_Path, PRN_PATH_SIZE, "%s%s.pd", PD_Dir, PD_Name);
  PRN_Save_Config();
  // The choice holds for this run even when it could not be saved.
  Printer_Chosen = true;
  PRN_Setup_Printer();
  return 1;
}

void Run_List(Printer_List* list) {
  MU_Item items[PRN_LIST_MAX];
  for (int i = 0; i < list->count; ++i)
    items[i] = MU_Item{static_cast<int16_t>(i), 0, list->rows[i], PRN_Chosen, ""};
  MU_Menu menu{};
  menu.count = static_cast<uint16_t>(list->count);
  menu.flags = kMuPulldown;
  menu.row = kListRow;
  menu.col = kListCol;
  menu.width = PRN_ROW_TEXT;
  menu.items = items;
  menu.name = "PRN_Sel_MU_help";
  menu.frame = &Pulldown_Border;
  menu.read_options = kReadOptions;
  menu.context = list;
  // The menu window holds every row; its view shows ten at a time.
  menu.height = static_cast<int16_t>(list->count);
  MU_Create(&menu, A(4), A(3), A(4));
  // Lowered only after MU_Create has seen the full count: 25 definitions are created with height
  // 25 and popped up with height 10.
  menu.height =
      static_cast<int16_t>(list->count < PRN_LIST_VISIBLE ? list->count : PRN_LIST_VISIBLE);
  Key_Line key_line(kKeysSubMenu);
  Popup(&menu);
}

// Drops the backslash DOS does not take at the end of a directory's path.
void Directory_Of(const char* pd_dir, char* out) {
  std::snprintf(out, kPathSize, "%s", pd_dir);
  size_t n = std::strlen(out);
  // A root keeps its backslash: "C:\" has length 3, while "C:\PD\" becomes "C:\PD".
  if (n > 3 && out[n - 1] == '\\') out[n - 1] = '\0';
}

MU_Item Main_Items[] = {
    {0, 0, " Set Path For PD Files ", PRN_Set_Path, "Ss"},
    {1, 0, " Choose Printer        ", PRN_Choose, "Cc"},
};

}  // namespace

int PRN_Set_Path(MU_KeyRec*, MU_Pos*, void*) {
  DT_Drive* drive = CFS_DriveMenu(kDriveMenuRow, kDriveMenuCol, "driveinfo", PD_Dir[0]);
  if (!drive) return 0;
  char start[kPathSize];
  Directory_Of(PD_Dir, start);
  DT_ChangeDir(start);
  // Goes in as the root of the chosen drive and is read back as the directory selected.
  char path[kPathSize] = {drive->name[0], ':', '\\', '\0'};
  if (CFS_SelectOnDrive(path, nullptr, nullptr, "SET PD DIR    ",
                        " Locate and Select Directory with .PD Files on it  ", kSelDirectory,
                        nullptr, nullptr)) {
    size_t n = std::strlen(path);
    if (n > 0 && path[n - 1] != '\\' && n + 1 < PRN_INF_DIR_SIZE) path[n++] = '\\';
    path[n] = '\0';
    // A path too long for PD_Dir is dropped whole and the old directory stays; a cut path would
    // name another place.
    if (n < PRN_INF_DIR_SIZE) std::memcpy(PD_Dir, path, n + 1);
  }
  return 0;
}

int PRN_Choose(MU_KeyRec*, MU_Pos*, void*) {
  Printer_List list;
  Window w = PRN_Msg_Window();
  std::string pattern = std::string(PD_Dir) + "*.pd";
  bool repeated = false, gave_up = false;
  while (Search(pattern, &list) != 0) {
    // Remembers that the user was asked for another disk, so that the previous one is asked for at
    // the end, unless Esc gave up.
    repeated = true;
    if (!PRN_Message(w, 0, PRN_MSG_NO_DEF, pattern[0])) {
      gave_up = true;
      break;
    }
  }
  if (!gave_up && list.count > 0) Run_List(&list);
  if (repeated && !gave_up) PRN_Message(w, 1, PRN_MSG_PREVIOUS_DISK, pattern[0]);
  WN_Destroy(w);
  return 0;
}

int PRN_Select_Menu() {
  MU_Menu menu{};
  menu.count = 2;
  menu.flags = kMuPulldown;
  menu.row = 9;
  menu.col = 34;
  menu.height = 2;
  // Both labels are padded to these 23 characters; a changed label has to keep to it.
  menu.width = 23;
  menu.items = Main_Items;
  menu.name = "PRN_Main_MU_help";
  menu.frame = &Pulldown_Border;
  menu.read_options = kReadOptions;
  Key_Line key_line(kKeysSubMenu);
  return Popup(&menu);
}
