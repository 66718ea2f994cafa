#include "pdefine/dialogue.h"

#include <cstring>
#include <string>

#include "pdefine/line_input.h"
#include "pdefine/parts.h"
#include "pdefine/yes_no.h"
#include "platform/term/program_exit.h"
#include "print/printer_def.h"

namespace {

struct Session {
  Pd_Console& c;
  const Pd_Opener& open;
  PRN_Def def{};
  // Holds the file as read; bytes 451..461 go back out as they came in.
  uint8_t image[PRN_DEF_IMAGE_SIZE]{};
  std::string file;
};

// Loads the chosen file into the record, or starts a new one. A file that
// no reader could use is started afresh rather than shown half-read.
void Load(Session& s) {
  // Start from zeros so no earlier file's bytes leak into a short one.
  std::memset(s.image, 0, sizeof s.image);
  bool usable = false;
  if (FILE* f = s.open(s.file, "rb")) {
    PRN_Def_ReadImage(f, s.image);  // a short file counts as read
    std::fclose(f);
    PRN_Def_Unpack(s.image, &s.def);
    usable = PRN_Def_Check(s.def) == PRN_FAULT_NONE;
    if (!usable) std::memset(s.image, 0, sizeof s.image);
  }
  if (usable) {
    Pd_Put(s.c, " Updating existing definition for ");
    Pd_Put(s.c, PRN_Text(s.def.Name));
  } else {
    Pd_Put(s.c, "Creating a new printer definition");
    std::memset(&s.def, 0, sizeof s.def);
  }
}

void ChooseFile(Session& s) {
  Pd_Console& c = s.c;
  Pd_ClearScreen(c);
  Pd_Goto(c, 0, 0);
  Pd_Put(c, "kp: Printer Definition Utility");
  Pd_Goto(c, 1, 0);
  Pd_Put(c, "------------------------------");
  for (;;) {
    Pd_ClearRow(c, 3);
    Pd_ClearRow(c, 4);
    Pd_Goto(c, 3, 0);
    Pd_Put(c, "Enter the name of the printer file. ");
    std::string name;
    do {
      if (Pd_GetLine(c, &name, 8) == 27) {
        Pd_ClearScreen(c);
        Pd_Goto(c, 0, 0);
        Pd_Put(c, "kp printer definition ends...");
        Prog_Exit(0);
      }
    } while (name.empty());
    s.file = name + ".pd";
    Pd_ClearRow(c, 3);
    Load(s);
    Pd_Put(c, ". So far, so good?");
    if (Pd_AskYesNo(c, true)) return;
  }
}

void Write(Session& s) {
  Pd_Console& c = s.c;
  Pd_Put(c, "\n\nWriting '" + s.file + "'...");
  bool written = false;
  if (FILE* f = s.open(s.file, "wb")) {
    written = PRN_Def_Write(f, s.def, s.image);
    written = std::fclose(f) == 0 && written;
  }
  if (!written) {
    Pd_Put(c, "Printer definition file write failed!\n");
    Prog_Exit(PD_EXIT_WRITE_FAILED);
  }
  Pd_Put(c, "done.\n");
  Prog_Exit(0);
}

void Dialogue(Session& s) {
  ChooseFile(s);
  for (;;) {
    Pd_AskMiscellany(s.c, &s.def);
    Pd_AskControlStrings(s.c, &s.def);
    Pd_AskHeadPositioning(s.c, &s.def);
    Pd_AskFonts(s.c, &s.def);

    Pd_ClearScreen(s.c);
    Pd_Put(s.c, "Do you wish to update the configuration file for ");
    Pd_Put(s.c, PRN_Text(s.def.Name));
    Pd_Put(s.c, "? ");
    if (Pd_AskYesNo(s.c, true)) Write(s);
    Pd_Put(s.c, "\n\n  Exit this program now?");
    if (Pd_AskYesNo(s.c, false)) Prog_Exit(0);
  }
}

}  // namespace

int Pd_Run(Pd_Console& c, const Pd_Opener& open) {
  Session s{c, open, {}, {}, {}};
  int status = 0;
  try {
    Dialogue(s);
  } catch (const ProgramExit& e) {
    status = e.code;
  }
  c.out->Flush();
  return status;
}
