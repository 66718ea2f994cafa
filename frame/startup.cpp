/*
 * Takes the program from its DOS path to its exit code: hooks, break handling and video state
 * first, then the data paths, the screen table, the splash, the menu, the windows and the drives.
 * After that either the main menu or the caller's verb runs, and the shutdown releases what was
 * set up and ends in Prog_Exit. The screen table owns the main menu's window, so the menu has to
 * let go of it before the table is freed. The two early exits undo just what exists by then.
 */
#include "frame/startup.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "frame/attributes.h"
#include "frame/break_handlers.h"
#include "frame/main_menu.h"
#include "frame/menu_buffers.h"
#include "frame/operations.h"
#include "frame/scan_progress.h"
#include "frame/settings.h"
#include "kit/keyboard.h"
#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "platform/bios/video.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_stream.h"
#include "platform/term/program_exit.h"
#include "tree/dir_tree.h"
#include "tree/file_list.h"
#include "tree/shared_windows.h"
#include "tree/tree_paths.h"
#include "tree/tree_window.h"
#include "ui/display.h"
#include "ui/help_topics.h"
#include "ui/screen_file.h"
#include "ui/screens.h"

namespace {

// Read after the screen is cleared at the start, so the position put back on exit is one on the
// cleared screen.
CursorState Saved_Cursor;

// Joins a and b and cuts the result to cap - 1 characters; dst must not overlap either of them.
void Copy(char* dst, size_t cap, const char* a, const char* b = "") {
  snprintf(dst, cap, "%s%s", a, b);
}

// Drive and directory end at the last backslash; name and extension follow.
void Split_Program_Path(const char* path) {
  // "C:\APP\X.EXE" gives "C:\APP\" and "X.EXE"; "C:X.EXE" has no backslash, so the colon splits it
  // and "C:" becomes "C:\"; a bare "X.EXE" leaves the directory empty.
  const char* slash = strrchr(path, '\\');
  const char* colon = strchr(path, ':');
  const char* name = slash ? slash + 1 : (colon ? colon + 1 : path);
  size_t dir_len = static_cast<size_t>(name - path);
  if (dir_len >= kPathSize) dir_len = kPathSize - 1;
  memcpy(Prog_Dir, path, dir_len);
  Prog_Dir[dir_len] = '\0';
  // The size test keeps room for both the added backslash and the end null.
  if (dir_len > 0 && Prog_Dir[dir_len - 1] != '\\' && dir_len + 1 < kPathSize)
    strcat(Prog_Dir, "\\");
  Copy(Prog_Name, sizeof Prog_Name, name);
}

// A private copy of a screen's window, not displayed.
Window Copy_Screen(int number) {
  // Callers store the result as it comes, so a screen that is not there leaves a null slot.
  Window w = Screen_Window(number, 1);
  if (!w) return nullptr;
  Window copy = WN_Create(w->rows, w->cols, w->attr);
  if (copy) copy->image = w->image;
  return copy;
}

void Restore_Cursor() {
  Video_SetCursorPos(Saved_Cursor.row, Saved_Cursor.col);
  Video_SetCursorShape(Saved_Cursor.hidden, Saved_Cursor.top, Saved_Cursor.bottom);
}

// The kept main menu; its window is screen 10's, which the screen table frees.
void Release_Main_Menu() {
  // The null test lets a second call do nothing. The window is detached before MN_Destroy so that
  // it is not freed once there and again with the table.
  if (!Main_Menu.handle) return;
  Main_Menu.handle->win = nullptr;
  MN_Destroy(Main_Menu.handle);
  Main_Menu.handle = nullptr;
}

// Shutdown steps 5 to 9.
[[noreturn]] void Final_Steps(int code = 0) {
  Printer_Setup_Release();
  WN_Destroy(Printer_Frame_Window);
  Printer_Frame_Window = nullptr;
  Restore_Cursor();
  Prog_Dir[0] = Prog_Name[0] = Screen_File[0] = Help_File[0] = '\0';
  Break_Restore();
  KB_Flush();
  // Must not come back: returning from a [[noreturn]] function is undefined.
  Prog_Exit(code);
}

void Destroy_Shared_Windows() {
  // By reference, so the null lands in the table itself and no slot keeps a destroyed window.
  for (Window& w : Tree_Windows) {
    WN_Destroy(w);
    w = nullptr;
  }
  WN_Destroy(Drive_Frame_Window);
  Drive_Frame_Window = nullptr;
}

// Every hook the layers below call up through is set here, before anything runs.
void Wire_Hooks() {
  MU_FailCleanup = Break_Restore;
  Scan_Progress = Scan_Progress_Window;
  DT_WireTreeWindow();
}

}  // namespace

// The clock counts whole seconds, so a wait of 5 begun late in a second lasts little more than 4,
// and one of 1.5 ends when the count has moved by 2.
void Wait_Seconds(int minutes, int seconds, int hundredths) {
  double wanted = seconds + 60.0 * minutes + 0.01 * hundredths;
  time_t start = Bios_CalendarTime();
  while (difftime(Bios_CalendarTime(), start) < wanted) Bios_Service(50);
}

int Cofferlok_Main(const char* prog_path, const std::function<int()>& direct) {
  Wire_Hooks();
  List_Columns = 4;
  Break_Init();

  Is_Color = static_cast<int16_t>(Video_IsColor());
  Bios_Start();
  Video_Clear();
  Saved_Cursor = Video_GetCursor();

  // Prog_Dir comes first, as both data paths are built on it: "C:\APP\" gives "C:\APP\cfs_c.nvw".
  Split_Program_Path(prog_path);
  Copy(Screen_File, kPathSize, Prog_Dir, "cfs_c.nvw");
  Copy(Help_File, kPathSize, Prog_Dir, Is_Color == 1 ? "cofr_c.hlp" : "cofr_m.hlp");
  memcpy(Attr_Table, Is_Color == 1 ? Color_Attrs : Mono_Attrs, sizeof Attr_Table);
  Copy(Help_Name_Buffer, kPathSize, Help_File);

  Printer_Setup_Load();
  if (!NVW_ReadScreens(Screen_File, &NVW_Table)) {
    // The program is not usable without its screens: say so and stop, with
    // the host path too, since the user cannot map a drive letter like Z:.
    std::string host;
    if (Dos_ToHostPath(Screen_File, &host))
      Err_Printf("cofferlok: cannot read the screen file %s (%s)\n", Screen_File, host.c_str());
    else
      Err_Printf("cofferlok: cannot read the screen file %s\n", Screen_File);
    // No window or menu exists yet, so printer setup, cursor and break handling are all that is
    // put back here.
    Printer_Setup_Release();
    Restore_Cursor();
    Break_Restore();
    Prog_Exit(1);
  }

  Main_Loc.disp = Backdrop_Loc.disp = Is_Color;
  Pulldown_Border.attr = static_cast<uint8_t>(Attr_Table[1]);

  // Splash: five seconds that a key cannot shorten.
  Win_Loc splash_loc = Main_Loc;
  if (!direct && Show_Screen(9, &splash_loc, &No_Border, 1)) {
    Wait_Seconds(0, 5, 0);
    Remove_Screen(9);
    Destroy_Screen(9);
  }

  MainMenu_Reset();
  Main_Menu.window = Screen_Window(10, 1);
  if (!direct && !MU_Show(&Main_Menu, Attr_Table[4], Attr_Table[3], Attr_Table[4])) {
    Release_Main_Menu();
    NVW_FreeScreens(NVW_Table);
    NVW_Table = nullptr;
    Final_Steps();
  }

  // Tree_Attrs takes entries 10 to 18 of the attribute table.
  for (int i = 0; i < 9; ++i) Tree_Attrs[i] = Attr_Table[10 + i];
  Menu_Attrs[0] = Attr_Table[0];
  Menu_Attrs[1] = Attr_Table[4];
  Menu_Attrs[2] = Attr_Table[3];
  Menu_Attrs[3] = Attr_Table[2];
  Menu_Attrs[4] = Attr_Table[29];
  for (int i = 0; i < kTreeWindowSlots; ++i) Tree_Windows[i] = Copy_Screen(kTreeWindowScreens[i]);
  Drive_Frame_Window = Copy_Screen(8);
  Printer_Frame_Window = Copy_Screen(0);
  Printer_Frame_Window2 = nullptr;

  DT_InitDrives();
  // The directory at the start is kept as home; the shutdown changes back to Home_Path.
  DT_GetCwd(Cur_Path);
  DT_SetHome(Cur_Path);
  if (!direct) DT_Prepare(Cur_Path);  // a verb needs no tree

  Panel_Help_Topic = Multi_Panel_Help_Topic = Display_Panel_Help_Topic = "inputscreen";
  Tree_Help_Topic = "dirtree";

  int code = 0;
  // Without the buffers neither menu nor verb runs, but the whole shutdown below still does.
  if (Menu_Buffers_Alloc()) {
    if (direct)
      code = direct();
    else
      MU_Run(&Main_Menu, static_cast<uint8_t>(Attr_Table[1]));
    Menu_Buffers_Release();
  } else if (direct) {
    // A verb that could not run must not report success; without a verb the code stays 0.
    code = 1;
  }

  // Shutdown.
  DT_ChangeDir(Home_Path);
  DT_FreeAll();
  Destroy_Shared_Windows();
  Release_Main_Menu();
  // Follows Release_Main_Menu, whose handle holds screen 10's window until then.
  NVW_FreeScreens(NVW_Table);
  NVW_Table = nullptr;
  Final_Steps(code);
}

// The program's paths and Attr_Table are left alone, as Cofferlok_Main fills them anew.
void Cofferlok_ResetForTest() {
  Break_ResetForTest();
  Quit_Confirmed = 0;
  List_Columns = 4;
  Help_Topic = "MenuHelp";
  Key_Filter = nullptr;
  snprintf(Help_Name_Buffer, kPathSize, "iphelp.hlp");
}
