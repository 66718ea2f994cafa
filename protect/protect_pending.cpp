#include "protect/protect.h"

// Placeholders until the operations land: nothing is written or deleted.
int CFS_Protect_File(Sel_List*, User_Io&, const Protect_Options&, Op_Outcome* outcome) {
  if (outcome) *outcome = Op_Outcome::kFailed;
  return 0;
}
int CFS_Protect_Dir(Sel_List*, User_Io&, const Protect_Options&, Op_Outcome* outcome) {
  if (outcome) *outcome = Op_Outcome::kFailed;
  return 0;
}
