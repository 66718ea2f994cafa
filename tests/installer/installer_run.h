#pragma once
#include <string>
#include <utility>
#include <vector>

#include "installer/inst_services.h"
#include "platform/term/headless_terminal.h"
#include "tests/support/headless_machine.h"

// The installer's flow on the headless terminal, with drives A: and C: in
// temporary folders and fakes for unpacking and the edit (the default target
// is the real one).
class InstallerRun {
 public:
  InstallerRun();
  ~InstallerRun();
  InstallerRun(const InstallerRun&) = delete;
  InstallerRun& operator=(const InstallerRun&) = delete;

  HeadlessTerminal& term() { return machine_.term; }
  void allow_unfinished_script() { machine_.allow_unfinished_script(); }
  // Runs the flow as started from this DOS path; the exit status.
  int run(const char* prog_path = "A:\\INSTALL.EXE");

  // The real unpacking and AUTOEXEC.BAT edit instead of the fakes.
  bool host_services = false;
  // Results of the unpack calls in turn (0 after the list) and whether
  // each leaves a second disk pending.
  std::vector<Inst_UnpackResult> unpack_results;
  std::vector<bool> disk2_after;
  int edit_result = 0;

  std::vector<std::pair<std::string, std::string>> unpacked;  // source, target
  std::vector<std::string> edited;
  bool restart = false;
  std::string drive_a, drive_c;

 private:
  HeadlessMachine machine_;
};

// Message line and pop-up row as the user sees them.
std::string Msg_Text();
std::string Popup_Text();
