#pragma once
// Protect and unprotect: the one implementation the menus and the command
// line run. They differ only in the User_Io they pass: the menus' window,
// panels and keys, or the command line's streams, files and answers.
#include <string>

#include "platform/user_io/user_io.h"
#include "tree/selection_list.h"

// How an operation ended, for the command line's exit status.
enum class Op_Outcome {
  kDone,     // everything it was asked to do
  kFailed,   // an error, a refusal, or a question answered so that it stopped
  kAborted,  // Esc, a break, Ctrl-C or SIGTERM
};

struct Protect_Options {
  bool keep = false;  // store only: the originals stay (command line --keep)
  // The command line names the container by its host path: it is made
  // under exactly the host name container_leaf in the DOS folder
  // container_dir, and Container_Path only names it in the report. Empty:
  // Container_Path is the container's DOS path, a new one named as the DOS
  // layer names new files (the menus).
  std::string container_dir, container_leaf;
};

// Protect File and Protect Directory store the selection's file (its first
// chosen file, in the selection's directory) or directory (the selection's
// DT_Node, with the tree the selection scanned) into the container named in
// Container_Path, under the password in CFS_Pass_Buffer, and then delete
// what they stored unchanged. 1 when the operation ran to its end (whatever
// the outcome), 0 when it stopped before writing anything.
int CFS_Protect_File(Sel_List* selection, User_Io& io, const Protect_Options& options = {},
                     Op_Outcome* outcome = nullptr);
int CFS_Protect_Dir(Sel_List* selection, User_Io& io, const Protect_Options& options = {},
                    Op_Outcome* outcome = nullptr);

// Restores the container named in Container_Path into the current DOS
// directory, asking io.password for its password; deletes the container
// after a complete restore. 0 when the report or the container could not be
// opened, else 1.
int CFS_Unprotect(User_Io& io, Op_Outcome* outcome = nullptr);
