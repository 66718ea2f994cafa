#pragma once
#include <string>

#include "platform/term/headless_terminal.h"
#include "tests/support/temp_folder.h"

// Runs cofferlok in-process on a headless terminal with a temporary drive C:
// and the build folder's data files as the program's own directory.
class ProgramRun {
 public:
  explicit ProgramRun(bool colour = true);
  ~ProgramRun();
  HeadlessTerminal& term() { return term_; }
  // Host directory behind drive C:.
  const std::string& drive_c() const { return drive_c_; }
  // Runs the program to its end; returns the exit code. The test fails when
  // the key script did not run to its end, unless the test says that is the point.
  int run();
  void allow_unfinished_script() { script_must_finish_ = false; }
  std::string stderr_text() const { return err_; }
  // Runs the program from this host folder instead of the build folder's data.
  void set_program_dir(const std::string& dir) { prog_dir_ = dir; }

 private:
  HeadlessTerminal term_;
  Temp_Folder folder_{"cofferlok-test"};
  std::string drive_c_;
  std::string err_;
  bool script_must_finish_ = true;
  std::string prog_dir_;
};

// Times of the splash: a script step after this many ms finds the main bar.
constexpr int kAfterSplashMs = 5200;
