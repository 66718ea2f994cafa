#include <string>

#include "container/open_container.h"
#include "container/restorable.h"
#include "platform/dos/dos_dirs.h"
#include "protect/unprotect_walk.h"

const char* Restore_Name_Refusal(const char* dos_name, const std::string& host) {
  switch (CFS_Entry_Refusal(dos_name, host)) {
    case CFS_Unrestorable::kBadName:
      return "Error: %s is no valid DOS name: it is not restored.\n";
    case CFS_Unrestorable::kDevice:
      return "Error: %s names a device: it is not restored.\n";
    case CFS_Unrestorable::kBadHostName:
      return "Error: the host name of %s is not valid: it is not restored.\n";
    default:
      return nullptr;
  }
}

bool Restore_Check_Names(CFS_Container* container, Op_Context& ctx, int64_t* content) {
  // Restored into the current directory: the deepest path is its own plus
  // the stored tree's.
  std::string here;
  size_t here_length = Dos_GetCwd(-1, &here) == 0 ? here.size() : 3;
  CFS_Restore_Check check;
  bool restorable = CFS_Check_Restorable(container, here_length, &check);
  for (const CFS_Restore_Refusal& refusal : check.refusals)
    ctx.Print("Error: %s: it is not restored.\n", CFS_Restore_Refusal_Text(refusal).c_str());
  if (content) *content = check.content;
  return restorable;
}
