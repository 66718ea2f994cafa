// Protect File, Protect Directory and Unprotect from the menus: where the
// container goes (or which one), the password, what to protect (or where to
// restore), then the operation itself with the menus' User_Io.
#include <cstring>
#include <string>

#include "container/container_buffers.h"
#include "frame/container_path.h"
#include "frame/operations.h"
#include "platform/dos/dos_path.h"
#include "platform/secret/secret_buffer.h"
#include "protect/protect.h"
#include "tree/dir_tree.h"
#include "tree/selection.h"
#include "tree/tree_paths.h"
#include "ui/abort.h"
#include "ui/entry_panels.h"
#include "ui/key_lines.h"

namespace {

// Row 24 while each choice runs.
constexpr int kPlaceKeys = 18;      // where the new container goes
constexpr int kContainerKeys = 19;  // the container to unprotect
constexpr int kSourceKeys = 20;     // what to protect
constexpr int kTargetKeys = 21;     // where to unprotect to
constexpr int kMenuRow = 7, kMenuCol = 32;

struct Protect_Mode {
  const char* title;
  const char* prompt;
  const char* password;
};

constexpr Protect_Mode kProtectDir = {"Protect Dir   ",
                                      " Locate and Select Directory to Protect from        ",
                                      "Enter Password to Protect Directory"};
constexpr Protect_Mode kProtectFile = {"Protect File  ",
                                       " Locate and Select File to Protect                  ",
                                       "Enter Password to protect CLF"};
constexpr const char kPlacePrompt[] = " Locate and Select Directory to Protect to          ";
constexpr const char kUnprotectTitle[] = "Unprotect     ";
constexpr const char kUnprotectPrompt[] = " Locate and Select Cofferlok To Unprotect           ";
constexpr const char kTargetPrompt[] = " Locate and Select Directory to Unprotect to        ";

// The new container's directory and name into Container_Path; false when
// the user gave up or the path would not fit.
bool CFS_Choose_Container(const char* title, const char* prompt, Message_Sink& report) {
  Key_Line keys(kPlaceKeys);
  char dir[kPathSize];
  if (!DT_GetCwd(dir)) dir[0] = '\0';
  if (!CFS_SelectFiles(kMenuRow, kMenuCol, nullptr, dir, nullptr, nullptr, title, prompt,
                       kSelDirectory, nullptr, nullptr))
    return false;
  char name[10] = "        ";
  if (!Get_Name(name, -1, -1)) return false;
  std::string file = std::string(name) + ".CLF";
  return Container_Path_Of(dir, file.c_str(), report);
}

// The selection's directory becomes the current one; false (and a line on
// the console) when it cannot, so nothing is restored somewhere else.
bool Enter_Target(Sel_List* sel, Message_Sink& report) {
  char path[kPathSize];
  if (!sel || !DT_makepath(static_cast<DT_Node*>(sel->dir), path)) return false;
  if (DT_ChangeDir(path) == 0) return true;
  Sink_Printf(&report, "Error changing to directory (%s).\n", path);
  return false;
}

int Protect_Dialogue(const Protect_Mode& mode, bool directory) {
  User_Abort = 0;
  DT_FreeAll();  // the choices scan the drives afresh
  Menu_User_Io menu;
  if (!CFS_Choose_Container(mode.title, kPlacePrompt, *menu.io().console) || !CFS_Pass_Buffer)
    return DT_ChangeDir(Home_Path);
  Sel_List* sel = nullptr;
  bool ran = false;
  std::memset(CFS_Pass_Buffer, 0, kPassSize);
  if (Get_Pass(CFS_Pass_Buffer, mode.password, -1, -1)) {
    char dir[kPathSize];
    if (!DT_GetCwd(dir)) dir[0] = '\0';
    int chosen;
    {
      Key_Line keys(kSourceKeys);
      chosen = directory
                   ? CFS_SelectFiles(kMenuRow, kMenuCol, nullptr, dir, nullptr, nullptr, mode.title,
                                     mode.prompt, kSelDirectory, &sel, nullptr)
                   : CFS_SelectFiles(kMenuRow, kMenuCol, nullptr, dir, mode.title, mode.prompt,
                                     mode.title, mode.prompt, kSelOneFile, &sel, nullptr);
    }
    if (chosen) {
      // An Esc that left a chooser must not stop the work before it starts.
      User_Abort = 0;
      if (directory)
        CFS_Protect_Dir(sel, menu.io());
      else
        CFS_Protect_File(sel, menu.io());
      ran = true;
    }
  }
  Secret_Wipe(CFS_Pass_Buffer, kPassSize);
  CFS_FreeSel(sel);
  if (ran) DT_FreeAll();  // the disk has changed under the trees
  return DT_ChangeDir(Home_Path);
}

int Unprotect_Dialogue() {
  User_Abort = 0;
  DT_FreeAll();
  Menu_User_Io menu;
  Message_Sink& console = *menu.io().console;
  char dir[kPathSize];
  if (!DT_GetCwd(dir)) dir[0] = '\0';
  Sel_List* sel = nullptr;
  bool named, ran = false;
  {
    Key_Line keys(kContainerKeys);
    named = CFS_SelectFiles(kMenuRow, kMenuCol, nullptr, dir, kUnprotectTitle, kUnprotectPrompt,
                            kUnprotectTitle, kUnprotectPrompt, kSelOneFile, &sel, ".CLF") &&
            sel && sel->count >= 1 && Container_Path_Of(dir, sel->files[0]->name, console);
  }
  CFS_FreeSel(sel);
  sel = nullptr;
  if (named) {
    char target[kPathSize];
    if (!DT_GetCwd(target)) target[0] = '\0';
    int chosen;
    {
      Key_Line keys(kTargetKeys);
      chosen = CFS_SelectFiles(kMenuRow, kMenuCol, nullptr, target, nullptr, nullptr,
                               kUnprotectTitle, kTargetPrompt, kSelDirectory, &sel, nullptr);
    }
    if (chosen && Enter_Target(sel, console)) {
      User_Abort = 0;
      CFS_Unprotect(menu.io());
      ran = true;
    }
  }
  CFS_FreeSel(sel);
  if (ran) DT_FreeAll();
  return DT_ChangeDir(Home_Path);
}

}  // namespace

int CFS_Protect_FUNCT(int directory) {
  return directory ? Protect_Dialogue(kProtectDir, true) : Protect_Dialogue(kProtectFile, false);
}

int CFS_Unprotect_FUNCT() {
  return Unprotect_Dialogue();
}
