/*
 * Carries a printer choice from the saved record to an open engine. PRN_Init must come first,
 * since it allocates the buffers that the later steps share. PRN_Setup_Printer then finds the
 * definition, reads it, queries the printer and opens the engine, each step running only if the
 * one before it succeeded. Once the engine is open, PRN_Ready only queries and resets the printer.
 * Where the user can cure a failure, a message loop retries until it is cured or given up.
 */
#include "print/printer_setup.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/dos/dos_find.h"
#include "platform/dos/dos_stream.h"
#include "platform/dos/dos_stream_io.h"
#include "print/printer_setup_inf.h"
#include "print/printer_setup_message.h"
#include "print/printer_setup_ports.h"
#include "print/printer_status_map.h"

namespace {

std::string g_prog_dir;
std::string g_prog_name;

// The message window of one step, destroyed when the step ends.
class Msg_Window {
 public:
  Msg_Window() : w_(PRN_Msg_Window()) {}
  ~Msg_Window() { WN_Destroy(w_); }
  Msg_Window(const Msg_Window&) = delete;
  Msg_Window& operator=(const Msg_Window&) = delete;
  int Ask(int group, char drive = ' ') { return PRN_Message(w_, 0, group, drive); }
  void Tell(int group, char drive = ' ') { PRN_Message(w_, 1, group, drive); }

 private:
  Window w_;
};

bool File_Exists(const char* path) {
  Dos_FindRec rec;
  if (Dos_FindFirst(path, 0, &rec) != 0) return false;
  Dos_FindClose(&rec);
  return true;
}

// Nulls the pointers after freeing, so PRN_Init can call this before its first allocation and
// again after a partial one.
void Release() {
  delete[] PD_Dir;
  delete[] PD_Name;
  delete[] PD_Path;
  delete Setup_Def;
  PD_Dir = PD_Name = PD_Path = nullptr;
  Setup_Def = nullptr;
}

void Build_Path() {
  std::snprintf(PD_Path, PRN_PATH_SIZE, "%s%s.pd", PD_Dir, PD_Name);
}

uint8_t Read_Status(int printer) {
  // No port layer: as a printer that is not there.
  return PRN_Ports.status ? PRN_Ports.status(printer) : 0xC8;
}

bool Engine_Open() {
  return PRN_Ports.open && PRN_Ports.open(PD_Dir, PD_Name) == 0;
}

}  // namespace

const char* PRN_Prog_Dir() {
  return g_prog_dir.c_str();
}

int PRN_Init(const char* prog_dir, const char* prog_name) {
  Release();
  // The () zero-fills the buffers. PRN_Save_Config writes two of them out whole, so the bytes
  // behind the NULs must hold defined values too.
  PD_Dir = new (std::nothrow) char[PRN_INF_DIR_SIZE]();
  PD_Name = new (std::nothrow) char[PRN_INF_NAME_SIZE]();
  PD_Path = new (std::nothrow) char[PRN_PATH_SIZE]();
  Setup_Def = new (std::nothrow) PRN_Def();
  if (!PD_Dir || !PD_Name || !PD_Path || !Setup_Def) {
    Release();
    return 0;
  }
  g_prog_dir = prog_dir ? prog_dir : "";
  g_prog_name = prog_name ? prog_name : "";
  PRN_Msg_SetProgram(g_prog_name.c_str());
  Printer_Chosen = PRN_Inf_Load(g_prog_dir.c_str(), PD_Dir, PD_Name);
  // A failed load leaves PD_Dir untouched, so the program's own folder becomes the starting folder
  // for definitions.
  if (Printer_Chosen)
    Build_Path();
  else
    std::snprintf(PD_Dir, PRN_INF_DIR_SIZE, "%s", g_prog_dir.c_str());
  Printer_Ready = Printer_Open = Def_Loaded = false;
  return 1;
}

void PRN_Shutdown() {
  if (PRN_Ports.close) PRN_Ports.close();
  // With Printer_Chosen cleared, a later PRN_Ready stops at its first test and never reaches the
  // freed path.
  Printer_Open = Printer_Ready = Def_Loaded = Printer_Chosen = false;
  Release();
}

bool PRN_Read_Def() {
  Def_Loaded = false;
  if (!PD_Path || !Setup_Def) return false;
  FILE* f = Dos_FOpen(PD_Path, "rb");
  if (!f) return false;
  // A damaged definition is refused whole, never read beyond a field.
  Def_Loaded = PRN_Def_Read(f, Setup_Def);
  Dos_FClose(f);
  return Def_Loaded;
}

void PRN_Check_Status() {
  Printer_Ready = false;
  if (!Printer_Chosen || !Def_Loaded) return;
  int printer = PRN_Device_Printer(Setup_Def->Device);
  if (printer < 0) return;
  Msg_Window msg;
  for (;;) {
    int group = PRN_Status_Group(Read_Status(printer));
    if (group == PRN_STATUS_READY) {
      Printer_Ready = true;
      return;
    }
    if (!msg.Ask(group)) return;
  }
}

bool PRN_Setup_Printer() {
  Msg_Window msg;
  if (!Printer_Chosen) {
    msg.Tell(PRN_MSG_NOT_CHOSEN);
    Printer_Ready = false;
    return Printer_Open = false;
  }
  bool asked = false;
  // PD_Path[0] is the drive letter shown in the prompt. The search repeats after each ENTER, so a
  // swapped disk is noticed.
  while (!File_Exists(PD_Path)) {
    asked = true;
    if (!msg.Ask(PRN_MSG_NO_DEF, PD_Path[0])) {
      Printer_Ready = false;
      return Printer_Open = false;
    }
  }
  if (PRN_Read_Def()) {
    PRN_Check_Status();
  } else {
    Printer_Ready = false;
    msg.Tell(PRN_MSG_BAD_DEF);
  }
  bool opened = false, gave_up = false;
  if (Printer_Ready) {
    while (!(opened = Engine_Open())) {
      if (!msg.Ask(PRN_MSG_INIT_FAILED)) {
        Printer_Ready = false;
        gave_up = true;
        break;
      }
    }
  }
  // The previous disk is asked for only if another was requested above. Giving up on the engine
  // skips the request.
  if (asked && !gave_up) msg.Tell(PRN_MSG_PREVIOUS_DISK, PD_Path[0]);
  Printer_Open = opened && Printer_Ready && Printer_Chosen;
  return Printer_Open;
}

bool PRN_Ready() {
  Msg_Window msg;
  if (!Printer_Chosen) {
    msg.Tell(PRN_MSG_NOT_CHOSEN);
    Printer_Ready = false;
    return false;
  }
  // An open engine keeps its definition: only the status is queried anew. Printer_Open stays true
  // even if the printer is not ready, so the next job takes this short path again.
  if (Printer_Open) {
    PRN_Check_Status();
    if (Printer_Ready && PRN_Ports.reset) PRN_Ports.reset();
    return Printer_Ready;
  }
  return PRN_Setup_Printer();
}

bool PRN_Save_Config() {
  Msg_Window msg;
  std::string program = g_prog_dir + g_prog_name;
  char drive = g_prog_dir.empty() ? ' ' : g_prog_dir[0];
  bool asked = false, gave_up = false;
  // The program file itself serves as the mark of the right disk: PRINTER.INF is not written until
  // it is found.
  while (!File_Exists(program.c_str())) {
    asked = true;
    if (!msg.Ask(PRN_MSG_PROGRAM_DISK, drive)) {
      gave_up = true;
      break;
    }
  }
  bool written = false;
  if (!gave_up) {
    written = PRN_Inf_Save(g_prog_dir.c_str(), PD_Dir, PD_Name) == 0;
    if (written) Printer_Chosen = true;
  }
  if (asked && (written || gave_up)) msg.Tell(PRN_MSG_PREVIOUS_DISK, drive);
  return written;
}
