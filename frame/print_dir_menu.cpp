// Print Directory: a container, its password, a directory of its tree; the
// branch below it is printed as an indented tree, as many times as asked.
#include <cstdio>

#include "container/open_container.h"
#include "container/records.h"
#include "frame/container_path.h"
#include "frame/operations.h"
#include "frame/print_panels.h"
#include "kit/keyboard.h"
#include "platform/dos/dos_path.h"
#include "print/print_listings.h"
#include "print/printer_setup.h"
#include "tree/container_tree.h"
#include "tree/dir_tree.h"
#include "tree/selection.h"
#include "tree/selection_stages.h"
#include "tree/shared_windows.h"
#include "tree/tree_paths.h"
#include "tree/tree_window.h"
#include "ui/display.h"
#include "ui/entry_panels.h"
#include "ui/grid_reader.h"
#include "ui/screens.h"

namespace {

constexpr int kPickScreen = 19;
constexpr int kHelpLineScreen = 1;
constexpr int kSingleFileScreen = 14;
constexpr int kMenuRow = 7, kMenuCol = 32;
constexpr char kTitle[] = "Print CLF Dir ";
constexpr char kPickPrompt[] = " Locate and Select Cofferlok To Print               ";
constexpr char kTreePrompt[] = " Print Cofferlok-File Directory                     ";

void Single_File_Notice() {
  Win_Loc loc = Main_Loc;
  // If the screen cannot be shown there is nothing to dismiss, so no key is waited for.
  if (!Show_Screen(kSingleFileScreen, &loc, &No_Border, 1)) return;
  KB_Wait(Key_Filter, 0, 0);
  Remove_Screen(kSingleFileScreen);
}

// The directory chosen in the container's tree; the tree stays loaded in
// *tree for the print. Null after Esc or without a tree.
CT_Node* Choose_Branch(CT_Tree** tree, const CFS_Container* container) {
  // Remembered so that the same window can be selected again after the tree's windows are gone.
  Window before = WN_Current();
  if (!CT_LoadTree(tree, container)) {
    // A container with a single file has no directory to choose, which is worth telling the user;
    // other load failures just return null.
    if (CT_Single_File) Single_File_Notice();
    return nullptr;
  }
  Window strip = Sel_NewStrip();
  Sel_ShowTreeFrames(kTitle, kTreePrompt);
  Win_Border none;
  CT_Node* node = CT_RunTree(*tree, strip, &kViewLoc, &kStripLoc, kTreeViewRows, kTreeViewCols,
                             &none, kGridReadOptions);
  // Only the display is taken down here. The returned node belongs to the tree, so the caller must
  // keep the tree until printing is over.
  if ((*tree)->window) {
    Sel_Hide((*tree)->window->win);
    MN_Destroy((*tree)->window);
    (*tree)->window = nullptr;
  }
  Sel_Hide(strip);
  Sel_Hide(Tree_Windows[kTreeFrameSlot]);
  Sel_Hide(Tree_Windows[kTitleSlot]);
  WN_Destroy(strip);
  WN_Select(before);
  return node;
}

// The copies panel for one branch, again after every start with F10.
void Print_Panel(CT_Node* branch, Abort_Poll& abort) {
  Win_Loc loc = Main_Loc;
  Show_Screen(kHelpLineScreen, &loc, &No_Border, 1);
  for (;;) {
    uint16_t copies = 1;
    // Panel and status are made afresh in each pass. The status is declared later and therefore
    // destroyed first, leaving the panel on display beneath it until the pass ends.
    Copies_Panel panel;
    Copies_End end = panel.Run(&copies);
    // Esc, Enter and a panel that could not be made all lead back to the choice of a directory.
    if (end != Copies_End::kStart) break;
    Print_Status status;
    if (!Printer_Chosen) {
      Print_No_Printer(status);
      // Back to the copies panel, so a start without a printer does not lose the chosen branch.
      continue;
    }
    status.Put(1, 1, "  Printing Now ...    ");
    status.Show_Now();
    Print_Job job{PRN_Ready, &abort};
    bool printed = CFS_Print_Branch(kPrintLeft, kPrintRight, copies, branch, job);
    Print_Outcome(status, printed ? "Successful Tree Print" : "UN-Successful Tree Print");
  }
  Remove_Screen(kHelpLineScreen);
}

}  // namespace

int CFS_Print_Dir_FUNCT(MU_KeyRec* key, MU_Pos*, void*) {
  if (!MU_IsEnter(key)) return 0;
  Menu_User_Io menu;
  User_Io& io = menu.io();
  char dir[kPathSize];
  if (!DT_GetCwd(dir)) dir[0] = '\0';
  Sel_List* sel = nullptr;
  // The outer loop takes one container per pass, the inner one a directory of that container per
  // pass. Esc in the tree closes the container and offers the chooser again; leaving the chooser
  // ends the operation.
  for (;;) {
    Win_Loc loc = Main_Loc;
    Show_Screen(kPickScreen, &loc, &No_Border, 1);
    int chosen = CFS_SelectFiles(kMenuRow, kMenuCol, nullptr, dir, kTitle, kPickPrompt, kTitle,
                                 kPickPrompt, kSelOneFile, &sel, ".CLF");
    Remove_Screen(kPickScreen);
    if (!chosen || !sel || sel->count < 1) break;
    // The path has to be stored first, because CFS_Open_Container is given no path of its own. A
    // refused path skips the open and counts as a failure.
    CFS_Container* container = Container_Path_Of(dir, sel->files[0]->name, *io.console)
                                   ? CFS_Open_Container(*io.password, *io.console)
                                   : nullptr;
    // Unlike Print File, a container that does not open ends the operation instead of offering
    // another choice.
    if (!container) break;
    FILE* stream = CFS_Container_Stream(container);
    for (;;) {
      CT_Tree* tree = nullptr;
      CT_Node* branch = Choose_Branch(&tree, container);
      if (branch) Print_Panel(branch, *io.abort);
      // Released only after the panel has finished, since branch points into this tree.
      CT_Release(&tree);
      if (!branch) break;
      // The tree is loaded anew in the next pass, so the stream goes back to the position just
      // past the password block.
      fseeko(stream, kPassBlockBytes, SEEK_SET);
    }
    CFS_Close_Container(container);
  }
  Remove_Screen(kPickScreen);
  DT_ChangeDir(Home_Path);
  // Every way out of the loop comes through here, so the last selection is freed in one place.
  CFS_FreeSel(sel);
  return 0;
}
