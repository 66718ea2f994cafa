#include "protect/protect.h"

// Placeholder until the operation lands: nothing is written or deleted.
int CFS_Unprotect(User_Io&, Op_Outcome* outcome) {
  if (outcome) *outcome = Op_Outcome::kFailed;
  return 0;
}
