// protect and unprotect: the menus' operations, given the command line's
// selection and User_Io.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cofferlok/cli_paths.h"
#include "cofferlok/cli_verbs.h"
#include "container/container_buffers.h"
#include "container/records.h"
#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_path.h"
#include "platform/secret/secret_buffer.h"
#include "protect/protect.h"
#include "tree/dir_tree.h"
#include "tree/selection_path.h"
#include "tree/tree_paths.h"

namespace {

int Outcome_Status(Op_Outcome outcome, Cli_User_Io& cli) {
  if (cli.question.unanswered()) return kExitFailed;
  if (outcome == Op_Outcome::kDone) return kExitDone;
  if (outcome == Op_Outcome::kAborted || Cli_Interrupted()) return kExitInterrupted;
  return kExitFailed;
}

// A drive that is the host's root or holds the program's folder: a scan of
// it would read the whole host, and its protection would delete the program.
bool Whole_Host_Drive(const std::string& dos_root, const std::string& prog_host_dir) {
  std::string root = Dos_DriveRoot(std::toupper(static_cast<unsigned char>(dos_root[0])) - 'A');
  if (root == "/") return true;
  char buf[PATH_MAX];
  if (prog_host_dir.empty() || !realpath(prog_host_dir.c_str(), buf)) return false;
  std::string prog = buf;
  return prog == root || prog.compare(0, root.size() + 1, root + "/") == 0;
}

// The tree model as the operations expect it, with only what the paths
// bring into it; the current directory is the one to come back to.
void Start_Tree() {
  DT_FreeAll();
  DT_InitDrives();
  DT_GetCwd(Cur_Path);
  Home_Path[0] = '\0';
  DT_SetHome(Cur_Path);
}

bool Map(const std::string& operand, Cli_Path_Role role, std::string* dos, Cli_User_Io& cli) {
  std::string error;
  if (Cli_Dos_Path(operand, role, dos, &error)) return true;
  Sink_Printf(&cli.errors, "cofferlok: %s\n", error.c_str());
  return false;
}

}  // namespace

int Cli_Protect(const Cli_Command& command, Cli_User_Io& cli, const std::string& prog_host_dir) {
  const std::string& operand = command.operands[0];
  std::string source, container;
  if (!Map(operand, Cli_Path_Role::kSource, &source, cli) ||
      !Map(command.operands[1], Cli_Path_Role::kNewContainer, &container, cli))
    return kExitFailed;
  if (source.size() == 3 && Whole_Host_Drive(source, prog_host_dir)) {
    Sink_Printf(&cli.errors,
                "cofferlok: %s: drive %.2s is the host's root folder or holds the program's "
                "folder; it is never protected\n",
                operand.c_str(), source.c_str());
    return kExitFailed;
  }
  uint8_t attrib = 0;
  bool directory = source.size() == 3 ||
                   (Dos_GetAttr(source.c_str(), &attrib) == 0 && (attrib & kDosAttrDirectory));
  Secret_Wipe(CFS_Pass_Buffer, kPassSize);
  if (!cli.password.Get_Password(CFS_Pass_Buffer, directory ? "Enter Password to Protect Directory"
                                                            : "Enter Password to protect CLF"))
    return Cli_Interrupted() ? kExitInterrupted : kExitFailed;
  snprintf(Container_Path, kPathSize, "%s", container.c_str());
  Start_Tree();
  uint8_t kind = 0;
  Sel_List* selection = Sel_FromPath(source.c_str(), &kind);
  int status = kExitFailed;
  if (!selection) {
    Sink_Printf(&cli.errors, "cofferlok: %s: cannot be read\n", operand.c_str());
  } else {
    // The container's folder must be in the tree: protect refuses a
    // container inside the tree it stores by looking it up there.
    size_t slash = container.rfind('\\');
    DT_AddPath(container.substr(0, slash == 2 ? 3 : slash).c_str());
    Protect_Options options;
    options.keep = command.keep;
    Op_Outcome outcome = Op_Outcome::kFailed;
    if (kind == CFS_KIND_FILE)
      CFS_Protect_File(selection, cli.io, options, &outcome);
    else
      CFS_Protect_Dir(selection, cli.io, options, &outcome);
    cli.Finish();
    status = Outcome_Status(outcome, cli);
  }
  Secret_Wipe(CFS_Pass_Buffer, kPassSize);
  CFS_FreeSel(selection);
  DT_FreeAll();
  return status;
}

int Cli_Unprotect(const Cli_Command& command, Cli_User_Io& cli) {
  std::string container, target;
  if (!Map(command.operands[0], Cli_Path_Role::kContainer, &container, cli) ||
      !Map(command.operands[1], Cli_Path_Role::kTargetDir, &target, cli))
    return kExitFailed;
  snprintf(Container_Path, kPathSize, "%s", container.c_str());
  Start_Tree();
  if (DT_ChangeDir(target.c_str())) {
    Sink_Printf(&cli.errors, "cofferlok: %s: cannot be entered\n", command.operands[1].c_str());
    return kExitFailed;
  }
  Op_Outcome outcome = Op_Outcome::kFailed;
  CFS_Unprotect(cli.io, &outcome);
  cli.Finish();
  if (cli.password.wrong())
    Sink_Printf(&cli.errors, "cofferlok: %s: wrong password\n", command.operands[0].c_str());
  int status = Outcome_Status(outcome, cli);
  DT_ChangeDir(Home_Path);
  DT_FreeAll();
  return status;
}
