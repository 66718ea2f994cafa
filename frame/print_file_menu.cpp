// Print File: a container, its password, one stored file, the copies; the
// file's content is decoded line by line on its way to the printer.
#include <cstdio>
#include <cstring>
#include <memory>

#include "container/open_container.h"
#include "frame/container_path.h"
#include "frame/operations.h"
#include "frame/print_panels.h"
#include "platform/dos/dos_path.h"
#include "print/print_listings.h"
#include "print/printer_setup.h"
#include "tree/container_tree.h"
#include "tree/dir_tree.h"
#include "tree/selection.h"
#include "tree/tree_paths.h"
#include "ui/abort.h"
#include "ui/display.h"
#include "ui/entry_panels.h"
#include "ui/screens.h"

namespace {

constexpr int kPickScreen = 19;
constexpr int kHelpLineScreen = 1;
constexpr int kMenuRow = 7, kMenuCol = 32;
constexpr char kTitle[] = "Print CLF File";
constexpr char kPickPrompt[] = " Locate and Select Cofferlok To Print From          ";
constexpr char kChoosePrompt[] = " Print File from a Cofferlok-File                   ";

// Repeats the choice until a container opens, so a refused path or a failed open brings the
// chooser back. Null means that the chooser was left or gave no file. The caller has to close the
// container it gets.
CFS_Container* CFS_Print_Open(const char* title, const char* prompt, User_Io& io) {
  for (;;) {
    char dir[kPathSize];
    if (!DT_GetCwd(dir)) dir[0] = '\0';
    Sel_List* sel = nullptr;
    Win_Loc loc = Main_Loc;
    Show_Screen(kPickScreen, &loc, &No_Border, 1);
    int chosen = CFS_SelectFiles(kMenuRow, kMenuCol, nullptr, dir, title, prompt, title, prompt,
                                 kSelOneFile, &sel, ".CLF");
    Remove_Screen(kPickScreen);
    if (!chosen || !sel || sel->count < 1) {
      CFS_FreeSel(sel);
      return nullptr;
    }
    bool named = Container_Path_Of(dir, sel->files[0]->name, *io.console);
    // The list owns the name, so it is freed only after the path has been built from it.
    CFS_FreeSel(sel);
    CFS_Container* container = named ? CFS_Open_Container(*io.password, *io.console) : nullptr;
    if (container) return container;
  }
}

// Returns the chosen entry, or null. *quit stays 1 only when a single-file container gives no
// entry, which ends Print File; Esc in a tree clears it, and the caller goes on to the next
// container.
std::unique_ptr<CFS_File_Entry> CFS_Print_Choose(CFS_Container* container, const char* title,
                                                 char* path, int* quit, bool* single) {
  *quit = 1;
  path[0] = '\0';
  auto entry = CFS_SelectContainerFile(title, kChoosePrompt, title, kChoosePrompt, path, container);
  *single = CT_Single_File != 0;
  // Esc in the tree leaves this container, not Print File.
  if (!*single || entry) *quit = 0;
  return entry;
}

// The two flags steer CFS_Print_Loop: *done ends the work on this container, *quit ends Print
// File. Both start at 1, so Enter on the first panel, or no panel at all, ends everything. Esc and
// a successful print set both to 0, which leads back to the choice of a file.
bool CFS_Print_Dialog(CFS_Container* container, const char* path, int32_t size, int* done,
                      int* quit, Abort_Poll& abort) {
  Win_Loc loc = Main_Loc;
  Show_Screen(kHelpLineScreen, &loc, &No_Border, 1);
  *done = 1;
  *quit = 1;
  bool result = false;
  for (;;) {
    uint16_t copies = 1;
    Copies_Panel panel;
    Copies_End end = panel.Run(&copies);
    if (end == Copies_End::kNoPanel) break;
    bool printed = false;
    if (end == Copies_End::kEscape) {
      *done = 0;
      *quit = 0;
      result = true;
    } else if (end == Copies_End::kStart) {
      Print_Status status;
      if (!Printer_Chosen) {
        Print_No_Printer(status);
      } else {
        status.Put(1, 1, "  Printing Now ...    ");
        status.Show_Now();
        *done = 0;
        bool aborted = false;
        Print_Job job{PRN_Ready, &abort};
        printed =
            CFS_Print_Content(CFS_Container_Stream(container), path, copies, size, &aborted, job);
        if (printed) {
          Print_Outcome(status, "Successful File Print");
          result = true;
          *quit = 0;
        } else if (aborted) {
          Print_Outcome(status, "File Print Aborted");
          // Cleared so that the old abort does not stop the next attempt from the panel, which
          // comes up again.
          User_Abort = 0;
          result = true;
          *quit = 0;
        } else {
          Print_Outcome(status, "UN-Successful File Print");
          User_Abort = 0;
        }
      }
    }
    // Only a start that printed nothing to the end asks again: no printer, an abort or a failure.
    // A break ends the loop even then.
    if (end != Copies_End::kStart || printed || Break_Flag) break;
  }
  Remove_Screen(kHelpLineScreen);
  return result;
}

void CFS_Print_Loop(User_Io& io) {
  int quit = 0;
  while (!quit) {
    CFS_Container* container = CFS_Print_Open(kTitle, kPickPrompt, io);
    if (!container) break;
    FILE* stream = CFS_Container_Stream(container);
    // The position right after opening is where each choice of a file starts. Choosing and
    // printing share this stream, so it is put back after every dialog.
    int64_t home = ftello(stream);
    int done = 0;
    while (!done && !quit) {
      char path[kPathSize];
      bool single = false;
      auto entry = CFS_Print_Choose(container, kTitle, path, &quit, &single);
      // No seek is needed on this way out, as the container is closed next. *quit, set by
      // CFS_Print_Choose, decides whether another container is offered.
      if (!entry) break;
      CFS_Print_Dialog(container, path, entry->size, &done, &quit, *io.abort);
      fseeko(stream, home, SEEK_SET);
      // A single file has no tree to go back to: the next container.
      if (single) break;
    }
    CFS_Close_Container(container);
  }
}

}  // namespace

int CFS_Print_File_FUNCT(MU_KeyRec* key, MU_Pos*, void*) {
  if (!MU_IsEnter(key)) return 0;
  DT_FreeAll();
  // Cleared on entry so that an earlier Esc does not stop this run, and again at the end so that
  // this run's abort does not reach the menus.
  User_Abort = 0;
  Menu_User_Io menu;
  CFS_Print_Loop(menu.io());
  User_Abort = 0;
  DT_ChangeDir(Home_Path);
  return 0;
}
