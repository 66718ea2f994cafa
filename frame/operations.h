#pragma once
#include "ui/menu_layer.h"

// Entry points of the operations behind the menu items. Each runs to its end
// and returns 0, leaving its menu open.
int CFS_SetHome_FUNCT(MU_KeyRec* key, MU_Pos* pos, void* context);
// Protect File (0) or Protect Directory (1), and Unprotect: the result of
// the change back to Home_Path at their end.
int CFS_Protect_FUNCT(int directory);
int CFS_Unprotect_FUNCT();
int CFS_Copy_Files_FUNCT(MU_KeyRec* key, MU_Pos* pos, void* context);
int CFS_Del_Files_FUNCT(MU_KeyRec* key, MU_Pos* pos, void* context);
int CFS_Ren_File_FUNCT(MU_KeyRec* key, MU_Pos* pos, void* context);
int CFS_View_File_FUNCT(MU_KeyRec* key, MU_Pos* pos, void* context);
int CFS_View_Dir_FUNCT(MU_KeyRec* key, MU_Pos* pos, void* context);
int CFS_Print_File_FUNCT(MU_KeyRec* key, MU_Pos* pos, void* context);
int CFS_Print_Dir_FUNCT(MU_KeyRec* key, MU_Pos* pos, void* context);
int PRN_Select_FUNCT(MU_KeyRec* key, MU_Pos* pos, void* context);

// Printer configuration: loaded at start-up, released at shutdown.
void Printer_Setup_Load();
void Printer_Setup_Release();
