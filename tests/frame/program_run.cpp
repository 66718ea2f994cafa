/*
 * Runs the whole program inside the test process, between a reset before and another after, so
 * that runs can follow one another. Tests queue their keys and checks on the terminal first,
 * because run() returns only when the program has ended.
 */
#include "tests/frame/program_run.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "frame/startup.h"
#include "kit/machine.h"
#include "kit/window.h"
#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_stream.h"
#include "platform/term/program_exit.h"
#include "tests/support/build_dir.h"

// Needs folder_ declared before drive_c_, as members are initialized in declaration order.
ProgramRun::ProgramRun(bool colour) : term_(25, 80, colour), drive_c_(folder_.path()) {}

ProgramRun::~ProgramRun() = default;

int ProgramRun::run() {
  Machine_Reset();
  Cofferlok_ResetForTest();
  Bios_Attach(&term_);
  std::string message;
  std::string drive_list = "C=" + drive_c_;
  std::string prog_dir = prog_dir_.empty() ? std::string(SUITE_BUILD_DIR) : prog_dir_;
  EXPECT_EQ(Dos_InitFrom(drive_list.c_str(), prog_dir, drive_c_, &message), 0) << message;
  std::string prog;
  EXPECT_TRUE(Dos_FromHostPath(
      prog_dir_.empty() ? Build_File("cofferlok") : prog_dir_ + "/cofferlok", &prog));
  int code = -1;
  // The program may end by returning or by throwing ProgramExit; both give the exit code.
  try {
    code = Cofferlok_Main(prog.c_str());
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  err_ = Err_Pending();
  if (script_must_finish_) {
    EXPECT_TRUE(term_.script_done()) << "the key script did not run to its end";
  }
  Bios_Stop();
  Cofferlok_ResetForTest();
  // term_ dies with this object, so its pointer must not stay attached.
  Bios_Attach(nullptr);
  return code;
}
