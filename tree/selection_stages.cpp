/*
 * Wraps the window and list calls with the shared colours, places and frames, so that each stage
 * shows its windows before a run and hides them after it. The windows are only hidden here;
 * destroying them is left to their owners.
 */
#include "tree/selection_stages.h"

#include "tree/shared_windows.h"
#include "tree/tree_window.h"
#include "ui/display.h"
#include "ui/grid_reader.h"

void Sel_Hide(Window w) {
  Hide_Window(w);
}

Window Sel_NewStrip() {
  return WN_Create(1, kTreeViewCols, static_cast<uint8_t>(Tree_Attrs[kTA_Highlight]));
}

int Sel_BuildList(FNode* list) {
  return FT_BuildWindow(list, kFT_ViewRows, Tree_Attrs[kTA_Normal], Tree_Attrs[kTA_Highlight],
                        Tree_Attrs[kTA_Attribute], Tree_Attrs[kTA_Lines]);
}

int Sel_TreeFrameSlot(bool drive_menu) {
  // A screen file without the frame of its own keeps the drive menu's.
  return drive_menu || !Tree_Windows[kTreeBackFrameSlot] ? kTreeFrameSlot : kTreeBackFrameSlot;
}

void Sel_ShowTreeFrames(const char* title, const char* prompt, int slot) {
  DT_WriteTitles(title, prompt);
  Show_Shared_Window(Tree_Windows[kTitleSlot], kTitleScreen);
  // One slot indexes both tables: slot 4, for example, pairs the back frame with screen 39.
  Show_Shared_Window(Tree_Windows[slot], kTreeWindowScreens[slot]);
}

Sel_List* Sel_RunList(FNode* list, Window strip, const char* title, const char* prompt, int slot,
                      int limit, int flags) {
  // Replaces the tree stage's titles, so Sel_ShowTreeFrames has to run again before the tree
  // returns.
  DT_WriteTitles(title, prompt);
  Show_Shared_Window(Tree_Windows[kTitleSlot], kTitleScreen);
  Show_Shared_Window(Tree_Windows[slot], kTreeWindowScreens[slot]);
  Win_Border none;
  Sel_List* sel = FT_RunList(list, strip, &kViewLoc, &kStripLoc, kTreeViewRows, kTreeViewCols,
                             &none, Tree_Attrs[kTA_Mark], limit, flags, kGridReadOptions);
  Sel_Hide(strip);
  Sel_Hide(Tree_Windows[slot]);
  // The list window stays with the list, and sel still points at the list's entries, so the list
  // must outlive both.
  if (list->window) Sel_Hide(list->window->win);
  return sel;
}
