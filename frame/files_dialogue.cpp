// Copy Files, Delete Files and Rename File from the menus: the choices, in a
// loop that offers a new one after each run, then the operations of files/
// with the menus' User_Io.
#include <cstdio>
#include <cstring>

#include "files/file_ops.h"
#include "frame/operations.h"
#include "platform/dos/dos_path.h"
#include "tree/dir_tree.h"
#include "tree/file_list.h"
#include "tree/selection.h"
#include "tree/tree_paths.h"
#include "ui/abort.h"
#include "ui/entry_panels.h"
#include "ui/key_lines.h"

namespace {

// Row 24 while each choice runs.
constexpr int kCopySourceKeys = 22;
constexpr int kCopyTargetKeys = 23;
constexpr int kDeleteKeys = 24;
constexpr int kRenameKeys = 25;
constexpr int kMenuRow = 7, kMenuCol = 32;

constexpr char kCopyTitle[] = "Copy Files    ";
constexpr char kCopySourcePrompt[] = " Locate and Select File(s) to Copy                  ";
constexpr char kCopyTargetPrompt[] = " Locate and Select Directory to Copy File(s) to     ";
constexpr char kDeleteTitle[] = "Delete Files  ";
constexpr char kDeletePrompt[] = " Locate and Select File(s) to Delete                ";
constexpr char kRenameTitle[] = "Rename File   ";
constexpr char kRenamePrompt[] = " Locate and Select File to Rename                   ";
constexpr char kRenameTargetPrompt[] = " Locate and Select Directory to Rename File To      ";

void Start_Dir(char* path) {
  if (!DT_GetCwd(path)) path[0] = '\0';
}

// What one run chose; freed before the next choice and on leaving.
struct Run_Choice {
  Sel_List* source = nullptr;
  Sel_List* target = nullptr;
  void Free() {
    CFS_FreeSel(source);
    CFS_FreeSel(target);
    source = target = nullptr;
  }
};

// Offers a new choice after each run until a chooser is left with Esc or a
// break stops the work. run returns false when nothing was chosen.
template <class Run>
int Choice_Loop(Run run) {
  User_Abort = 0;
  Run_Choice choice;
  while (!User_Abort) {
    choice.Free();
    if (!run(choice)) break;
  }
  choice.Free();
  DT_ChangeDir(Home_Path);
  return 0;
}

// The chooser of what a run works on, with its keys on row 24.
int Choose_Files(int keys_screen, char* dir, const char* title, const char* prompt, int mode,
                 Sel_List** chosen) {
  Key_Line keys(keys_screen);
  return CFS_SelectFiles(kMenuRow, kMenuCol, nullptr, dir, title, prompt, title, prompt, mode,
                         chosen, nullptr);
}

int Copy_Files() {
  Menu_User_Io menu;
  char source_dir[kPathSize];
  char target_dir[kPathSize];
  Start_Dir(source_dir);
  std::memcpy(target_dir, source_dir, kPathSize);
  return Choice_Loop([&](Run_Choice& choice) {
    if (!Choose_Files(kCopySourceKeys, source_dir, kCopyTitle, kCopySourcePrompt, kSelAnyFiles,
                      &choice.source))
      return false;
    int chosen;
    {
      Key_Line keys(kCopyTargetKeys);
      chosen =
          CFS_SelectFiles(kMenuRow, kMenuCol, nullptr, target_dir, nullptr, nullptr, kCopyTitle,
                          kCopyTargetPrompt, kSelDirectory, &choice.target, nullptr);
    }
    if (chosen) {
      // An Esc that left a chooser must not stop the work before it starts.
      User_Abort = 0;
      CFS_Copy_Chosen(choice.source, choice.target, menu.io());
    }
    return true;
  });
}

int Delete_Files() {
  Menu_User_Io menu;
  char dir[kPathSize];
  Start_Dir(dir);
  return Choice_Loop([&](Run_Choice& choice) {
    if (!Choose_Files(kDeleteKeys, dir, kDeleteTitle, kDeletePrompt, kSelAnyFiles, &choice.source))
      return false;
    User_Abort = 0;
    CFS_Delete_Chosen(choice.source, menu.io());
    return true;
  });
}

bool Name_Free(const char* name, void* dir) {
  return File_Rename_Name_Ok(static_cast<const char*>(dir), name);
}

// The new name is asked in the target directory; the operation checks it
// there once more before DOS sees it.
void Rename_Chosen(Sel_List* source, Sel_List* target, User_Io& io) {
  char target_path[kPathSize];
  if (!source->files || source->count < 1 ||
      !DT_makepath(static_cast<DT_Node*>(target->dir), target_path))
    return;
  DT_ChangeDir(target_path);
  char name[13];
  std::snprintf(name, sizeof name, "%s", source->files[0]->name);
  if (Get_Rename(name, Name_Free, target_path, -1, -1)) {
    User_Abort = 0;
    CFS_Rename_Chosen(source, target, name, io);
  }
  DT_ChangeDir(Home_Path);
}

int Rename_File() {
  Menu_User_Io menu;
  char dir[kPathSize];
  Start_Dir(dir);
  return Choice_Loop([&](Run_Choice& choice) {
    if (!Choose_Files(kRenameKeys, dir, kRenameTitle, kRenamePrompt, kSelOneFile, &choice.source))
      return false;
    // The target starts in the source's tree and stays on its drive.
    char target_dir[kPathSize];
    std::memcpy(target_dir, dir, kPathSize);
    if (CFS_SelectOnDrive(target_dir, nullptr, nullptr, kRenameTitle, kRenameTargetPrompt,
                          kSelDirectory, &choice.target, nullptr))
      Rename_Chosen(choice.source, choice.target, menu.io());
    return true;
  });
}

}  // namespace

int CFS_Copy_Files_FUNCT(MU_KeyRec* key, MU_Pos*, void*) {
  return MU_IsEnter(key) ? Copy_Files() : 0;
}

int CFS_Del_Files_FUNCT(MU_KeyRec* key, MU_Pos*, void*) {
  return MU_IsEnter(key) ? Delete_Files() : 0;
}

int CFS_Ren_File_FUNCT(MU_KeyRec* key, MU_Pos*, void*) {
  return MU_IsEnter(key) ? Rename_File() : 0;
}
