// View File and View Directory: pick a container, open it with its password,
// and walk what is stored in it.
#include <cstdio>
#include <cstring>
#include <memory>

#include "container/open_container.h"
#include "frame/container_path.h"
#include "frame/operations.h"
#include "frame/view_check_notice.h"
#include "platform/dos/dos_path.h"
#include "protect/op_context.h"
#include "tree/dir_tree.h"
#include "tree/selection.h"
#include "tree/tree_paths.h"
#include "ui/display.h"
#include "ui/entry_panels.h"
#include "ui/screens.h"
#include "viewer/view_file.h"

namespace {

constexpr int kPickScreen = 19;
constexpr int kMenuRow = 7, kMenuCol = 32;

struct View_Texts {
  const char* title;
  const char* prompt;
};

// Repeats choose, open, browse and close until the container chooser is left without a choice. The
// directory view also ends when a container cannot be opened, while the file view goes back to the
// chooser for another pick.
int View_Loop(const View_Texts& pick, bool directory, User_Io& io) {
  char dir[kPathSize];
  DT_GetCwd(dir);
  Sel_List* sel = nullptr;
  for (;;) {
    // A copy, because Show_Screen takes a pointer and Main_Loc is shared with other windows.
    Win_Loc loc = Main_Loc;
    Show_Screen(kPickScreen, &loc, &No_Border, 1);
    int chosen = CFS_SelectFiles(kMenuRow, kMenuCol, nullptr, dir, pick.title, pick.prompt,
                                 pick.title, pick.prompt, kSelOneFile, &sel, ".CLF");
    Remove_Screen(kPickScreen);
    if (!chosen || !sel || sel->count < 1) break;
    CFS_Container* container = nullptr;
    // CFS_Open_Container is handed no path, so this call has to come first. If it fails, container
    // stays null and is treated like a failed opening.
    if (Container_Path_Of(dir, sel->files[0]->name, *io.console)) {
      // Lives only for the opening: its destructor has removed the hook and the notice before
      // browsing begins.
      Check_Notice_Scope notice;
      container = CFS_Open_Container(*io.password, *io.console);
    }
    if (!container) {
      if (directory) break;
      continue;
    }
    char path[kPathSize] = {};
    if (directory) {
      CFS_SelectContainerDir(pick.title, " View Cofferlok-File Directory                      ",
                             path, container);
    } else {
      // The entry is released at the end of this block, before its container is closed below.
      // Leaving the chooser without a file gives null and skips just the viewer.
      std::unique_ptr<CFS_File_Entry> entry = CFS_SelectContainerFile(
          pick.title, " Locate and Select File in Cofferlok to View        ", pick.title,
          " Locate and Select File in Cofferlok to View        ", path, container);
      if (entry) CFS_View_File(Shorten_Path(path, kViewTitleRoom).c_str(), container, entry.get());
    }
    CFS_Close_Container(container);
  }
  Remove_Screen(kPickScreen);
  DT_ChangeDir(Home_Path);
  CFS_FreeSel(sel);
  return 0;
}

}  // namespace

int CFS_View_File_FUNCT(MU_KeyRec* key, MU_Pos*, void*) {
  if (!MU_IsEnter(key)) return 0;
  // View_Loop works on a reference into this object, so it must live until the loop returns.
  Menu_User_Io menu;
  return View_Loop({"View CLF File ", " Locate and Select Cofferlok to View From           "},
                   false, menu.io());
}

int CFS_View_Dir_FUNCT(MU_KeyRec* key, MU_Pos*, void*) {
  if (!MU_IsEnter(key)) return 0;
  Menu_User_Io menu;
  return View_Loop({"View CLF Dir  ", " Locate and Select Cofferlok To View                "}, true,
                   menu.io());
}

int CFS_SetHome_FUNCT(MU_KeyRec* key, MU_Pos*, void*) {
  if (!MU_IsEnter(key)) return 0;
  char path[kPathSize];
  // The chooser works on a copy of the home path. DT_SetHome is reached only after a choice, so
  // giving up keeps the old home.
  snprintf(path, sizeof path, "%s", Home_Path);
  Sel_List* sel = nullptr;
  if (CFS_SelectFiles(kMenuRow, kMenuCol, nullptr, path, "SET HOME DIR   ",
                      " Locate and Select Home Directory                   ", "SET HOME DIR   ",
                      " Locate and Select Home Directory                   ", kSelDirectory, &sel,
                      nullptr))
    DT_SetHome(path);
  CFS_FreeSel(sel);
  return 0;
}
