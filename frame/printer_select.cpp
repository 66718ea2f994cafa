// Select Printer and the printer configuration's start-up and shutdown.
#include "frame/operations.h"
#include "frame/settings.h"
#include "print/printer_setup.h"
#include "print/printer_setup_device.h"
#include "print/printer_setup_select.h"
#include "tree/shared_windows.h"

namespace {

constexpr int kBackdropScreen = 0;

}  // namespace

// Acts on Enter alone. The frame stays up exactly as long as PRN_Select_Menu runs.
int PRN_Select_FUNCT(MU_KeyRec* key, MU_Pos*, void*) {
  if (!MU_IsEnter(key)) return 0;
  Show_Shared_Window(Printer_Frame_Window, kBackdropScreen);
  PRN_Select_Menu();
  Hide_Window(Printer_Frame_Window);
  return 0;
}

// Call it only once Prog_Dir and Prog_Name are filled in, since PRN_Init gets both.
void Printer_Setup_Load() {
  PRN_Use_Dos_Printers();
  PRN_Init(Prog_Dir, Prog_Name);
}

void Printer_Setup_Release() {
  PRN_Shutdown();
}
