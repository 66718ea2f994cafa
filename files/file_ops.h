#pragma once
// Copy and delete of chosen files: the one implementation the menus run,
// speaking through a User_Io like protect does.
#include <string>

#include "platform/user_io/user_io.h"
#include "tree/selection_list.h"

// Copies the files chosen in `source` into the directory of `target`. Each
// copy is written beside its target and put in place only when complete,
// so an abort or an error leaves an old target as it was.
void CFS_Copy_Chosen(Sel_List* source, Sel_List* target, User_Io& io);

// Deletes the files chosen in `selection`, asking for each.
void CFS_Delete_Chosen(Sel_List* selection, User_Io& io);

// A directory path for the operations' titles: at most 52 characters (a
// longer one keeps its last 47 behind "...\"), ending with a backslash.
std::string File_Op_Title_Path(const std::string& path);

// The name typed for a rename: a valid DOS file name that nothing in the
// DOS directory `dir` bears yet, in any letter case.
bool File_Rename_Name_Ok(const std::string& dir, const std::string& name);

// Renames the file chosen in `source` to `new_name` in the directory of
// `target`, on the same drive. The name is checked again just before.
void CFS_Rename_Chosen(Sel_List* source, Sel_List* target, const std::string& new_name,
                       User_Io& io);
