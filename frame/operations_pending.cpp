#include "frame/operations.h"

// Operations not yet on this build: choosing them leaves the menu as it is.
int CFS_Copy_Files_FUNCT(MU_KeyRec*, MU_Pos*, void*) {
  return 0;
}
int CFS_Del_Files_FUNCT(MU_KeyRec*, MU_Pos*, void*) {
  return 0;
}
int CFS_Ren_File_FUNCT(MU_KeyRec*, MU_Pos*, void*) {
  return 0;
}
