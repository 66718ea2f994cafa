// PRINTER.INF at start-up and when a printer is chosen: where it lives, what
// is refused, and that a failed save loses nothing.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "kit/window.h"
#include "platform/dos/dos_faults.h"
#include "print/printer_setup.h"
#include "print/printer_setup_inf.h"
#include "tests/print/setup_fixture.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"

namespace {

using PrinterConfig = PrinterSetup;

// Files in a folder; beside the program: the program, its screens, PRINTER.INF.
int Entries(const std::string& dir) {
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    // Skips "." and ".." but counts a name such as ".tmp", so a hidden temporary file shows up in
    // the total. A folder that cannot be opened counts as 0.
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.')) ++n;
    closedir(d);
  }
  return n;
}

// The sound file comes first, so a refused one that failed to reset PD_Dir or PD_Name would show
// the values left by it. The short and long images miss the exact size of 516 by one byte; the
// last two are well formed but name a place that is not there.
TEST_F(PrinterConfig, StartUpTakesOnlyAUsablePrinterInf) {
  d.Dir("pd");
  struct Case {
    std::string bytes;
    bool chosen;
    const char* why;
  } cases[] = {
      {Inf_Image("D:\\PD\\", "EPSON"), true, "sound"},
      {Inf_Image("D:\\PD\\", "EPSON").substr(0, 515), false, "short"},
      {Inf_Image("D:\\PD\\", "EPSON") + "x", false, "long"},
      {Inf_Image("D:\\GONE\\", "EPSON"), false, "names a missing folder"},
      {Inf_Image("Q:\\PD\\", "EPSON"), false, "names a missing drive"},
  };
  for (const Case& k : cases) {
    Write_Host_File(Prog_Inf(), k.bytes);
    Init();
    EXPECT_EQ(Printer_Chosen, k.chosen) << k.why;
    if (k.chosen) {
      EXPECT_STREQ(PD_Dir, "D:\\PD\\");
      EXPECT_STREQ(PD_Name, "EPSON");
      EXPECT_STREQ(PD_Path, "D:\\PD\\EPSON.pd");
    } else {
      // prog_dos is a std::string, so this compares the texts and not the pointers.
      EXPECT_EQ(PD_Dir, prog_dos) << k.why << ": the program's folder";
      EXPECT_STREQ(PD_Name, "") << k.why;
    }
    EXPECT_FALSE(Printer_Open || Printer_Ready || Def_Loaded);
    EXPECT_TRUE(fake.status_asked.empty()) << "start-up leaves the printer alone";
  }
}

TEST_F(PrinterConfig, TheConfigurationFoldersFileIsReadFirst) {
  d.Dir("pd");
  d.Dir("other");
  // Both files are sound, so it is their order and not a refusal that decides which one counts.
  Write_Host_File(Prog_Inf(), Inf_Image("D:\\PD\\", "EPSON"));
  config.Dir("cofferlok");
  Write_Host_File(Config_Inf(), Inf_Image("D:\\OTHER\\", "LASER"));
  Init();
  EXPECT_STREQ(PD_Dir, "D:\\OTHER\\");
  EXPECT_STREQ(PD_Name, "LASER");
  // And a new choice goes where it will be read again.
  char name[PRN_INF_NAME_SIZE] = "HP";
  ASSERT_EQ(PRN_Inf_Save(prog_dos.c_str(), PD_Dir, name), 0);
  EXPECT_EQ(Read_Host_File(Config_Inf()), Inf_Image("D:\\OTHER\\", "HP"));
  // The save went to the configuration folder, and the file beside the program must still hold its
  // own choice.
  EXPECT_EQ(Read_Host_File(Prog_Inf()), Inf_Image("D:\\PD\\", "EPSON"));
}

TEST_F(PrinterConfig, AProgramFolderThatTakesNoFileSendsTheChoiceToTheConfigurationFolder) {
  Write_Host_File(Prog_Inf(), Inf_Image("D:\\OLD\\", "OLD"));
  char dir[PRN_INF_DIR_SIZE] = "D:\\PD\\", name[PRN_INF_NAME_SIZE] = "EPSON";
  // Every open of the save refused in turn, as a read-only folder would.
  bool fell_back = false;
  // Each round refuses one open and must end in one of three states: the choice in the
  // configuration folder with the old file intact, the choice beside the program, or an error with
  // the old file intact.
  for (long n = 1; n <= 6; ++n) {
    // An earlier round may have written either file, so both are put back first; otherwise its
    // result would be taken for this round's.
    std::remove(Config_Inf().c_str());
    Write_Host_File(Prog_Inf(), Inf_Image("D:\\OLD\\", "OLD"));
    Dos_InjectFault(Dos_Call::kOpen, n, EROFS);
    int err = PRN_Inf_Save(prog_dos.c_str(), dir, name);
    Dos_ClearFaults();
    std::string beside = Read_Host_File(Prog_Inf());
    std::string config_file = Read_Host_File(Config_Inf());
    if (!config_file.empty()) {
      fell_back = true;
      EXPECT_EQ(err, 0);
      EXPECT_EQ(config_file, Inf_Image("D:\\PD\\", "EPSON"));
      EXPECT_EQ(beside, Inf_Image("D:\\OLD\\", "OLD")) << "the old file is untouched";
    } else if (err == 0) {
      EXPECT_EQ(beside, Inf_Image("D:\\PD\\", "EPSON")) << n;
    } else {
      EXPECT_EQ(beside, Inf_Image("D:\\OLD\\", "OLD")) << n;
    }
    // The three are the program, its screens and PRINTER.INF; a fourth would be a temporary file
    // that the refused save left behind.
    EXPECT_EQ(Entries(prog.path()), 3) << "no temporary left beside the program";
  }
  // Shows that at least one of the refused opens led to the configuration folder, so that branch
  // was really tested.
  EXPECT_TRUE(fell_back);
}

TEST_F(PrinterConfig, AFailedWriteKeepsTheOldFileWhole) {
  // Written once, outside the loop: a failed save must leave it whole for the next round, so a
  // round that damaged it also fails those after it.
  Write_Host_File(Prog_Inf(), Inf_Image("D:\\OLD\\", "OLD"));
  char dir[PRN_INF_DIR_SIZE] = "D:\\PD\\", name[PRN_INF_NAME_SIZE] = "EPSON";
  struct Case {
    Dos_Call call;
    int err;
  } cases[] = {
      {Dos_Call::kWrite, ENOSPC}, {Dos_Call::kWrite, EIO}, {Dos_Call::kFsync, EIO},
      {Dos_Call::kRename, EIO},   {Dos_Call::kRead, EIO},
  };
  for (const Case& k : cases) {
    Dos_InjectFault(k.call, 1, k.err);
    int err = PRN_Inf_Save(prog_dos.c_str(), dir, name);
    bool fired = Dos_FaultFired();
    Dos_ClearFaults();
    // If the save makes no such call, the fault does not fire and the round has nothing to show.
    if (!fired) continue;
    EXPECT_NE(err, 0) << static_cast<int>(k.call);
    EXPECT_EQ(Read_Host_File(Prog_Inf()), Inf_Image("D:\\OLD\\", "OLD"));
    EXPECT_EQ(Entries(prog.path()), 3) << "no temporary left";
    // A refused open with EROFS moves the file to the configuration folder, but an error during
    // the write itself is reported and nothing is moved.
    EXPECT_EQ(Read_Host_File(Config_Inf()), "") << "a full disk is no reason to move";
  }
}

TEST_F(PrinterConfig, ProgramDiskMissingAsksForItByNameThenForThePreviousDisk) {
  d.Dir("pd");
  Put_Def(d, "pd/epson.pd", "Epson FX-80");
  Init();
  // Removing the program file stands for a disk taken out of drive Z; the callback below puts it
  // back before Enter asks for a retry.
  std::remove((prog / "cofr.exe").c_str());
  // PRN_Save_Config takes no arguments and saves what PD_Dir and PD_Name hold, so the choice is
  // set here directly.
  std::snprintf(PD_Dir, PRN_INF_DIR_SIZE, "D:\\PD\\");
  std::snprintf(PD_Name, PRN_INF_NAME_SIZE, "EPSON");
  bool asked = false, previous = false;
  term.when_idle([&] {
    asked = Screen_Find("disk with 'COFR    .EXE' into drive Z and press the", nullptr, nullptr);
    EXPECT_TRUE(asked) << Screen_Dump();
    EXPECT_EQ(Read_Host_File(Prog_Inf()), "") << "not written while the disk is missing";
    prog.File("cofr.exe", "program");
  });
  term.type(kEnter);
  // The order matters: PRINTER.INF must be complete before the user is told to change disks again,
  // since the program disk is gone after that.
  term.when_idle([&] {
    previous = Screen_Find("Please insert previous disk into drive Z and", nullptr, nullptr);
    EXPECT_EQ(Read_Host_File(Prog_Inf()), Inf_Image("D:\\PD\\", "EPSON")) << "written before";
  });
  term.type("x");
  EXPECT_TRUE(PRN_Save_Config());
  EXPECT_TRUE(asked);
  EXPECT_TRUE(previous);
  EXPECT_TRUE(Printer_Chosen);
}

TEST_F(PrinterConfig, GivingUpOnTheProgramDiskWritesNothing) {
  Init();
  std::remove((prog / "cofr.exe").c_str());
  std::snprintf(PD_Name, PRN_INF_NAME_SIZE, "EPSON");
  bool previous = false;
  // Esc gives up on the program disk, yet the message for the previous disk still follows and
  // needs a key of its own.
  term.type(kEsc);
  term.when_idle([&] {
    previous = Screen_Find("Please insert previous disk into drive Z and", nullptr, nullptr);
  });
  term.type("x");
  EXPECT_FALSE(PRN_Save_Config());
  EXPECT_TRUE(previous);
  EXPECT_EQ(Read_Host_File(Prog_Inf()), "");
}

TEST_F(PrinterConfig, CtrlCWhileTheProgramDiskIsAskedForWritesNothing) {
  Write_Host_File(Prog_Inf(), Inf_Image("D:\\OLD\\", "OLD"));
  Init();
  std::remove((prog / "cofr.exe").c_str());
  std::snprintf(PD_Name, PRN_INF_NAME_SIZE, "EPSON");
  // No key is queued after the break, so a message that waited for one would find none.
  term.type("\x03");
  EXPECT_FALSE(PRN_Save_Config());
  EXPECT_EQ(Read_Host_File(Prog_Inf()), Inf_Image("D:\\OLD\\", "OLD"));
  // One fewer than in the tests above, because cofr.exe was removed.
  EXPECT_EQ(Entries(prog.path()), 2) << "the screens and PRINTER.INF, nothing half-written";
  EXPECT_TRUE(WN_DisplayList().empty()) << "the messages that follow a break do not wait";
}

}  // namespace
