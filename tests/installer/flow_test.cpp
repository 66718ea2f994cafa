// The installer from its form to its end, with the logic below it faked.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos_drives.h"
#include "tests/installer/installer_run.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"

namespace {

std::string K(std::initializer_list<const char*> parts) {
  std::string s;
  for (const char* p : parts) s += p;
  return s;
}

// A text centred in the 64 columns of the message line.
std::string Centred(const std::string& text) {
  // An odd remainder goes to the right: a text of 61 characters gets 1 blank before it and 2
  // after. The text must not exceed 64 characters, or the unsigned subtraction wraps round.
  size_t left = (64 - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(64 - left - text.size(), ' ');
}

// The closing pause ends on its own, not by the hang-up at the end of the
// script (a break, which leaves the restart out).
void Let_The_Pause_Run_Out(InstallerRun& run) {
  run.term().when_idle([] {}, 5000);
  run.allow_unfinished_script();
}

// Accepts the form as shown.
const std::string kAccept = K({kEnter, kEnter});

// Shows the pattern of these tests: type and when_idle line up keys and checks, and run() plays
// them in that order. Checks inside a when_idle therefore see the screen as the keys before them
// left it.
TEST(InstallerFlow, MainFormHasEveryTextInItsPlace) {
  InstallerRun run;
  run.term().when_idle([] {
    EXPECT_EQ(Screen_Text(2, 22, 35), "The KORVA (TM) Installation Program");
    EXPECT_EQ(Screen_Text(5, 8, 62),
              "Please enter the desired drive and path names for your system\xC4");
    EXPECT_EQ(Screen_Text(6, 8, 45), "you may press \x11\xC4\xD9 to accept the values shown:");
    EXPECT_EQ(Screen_Text(9, 8, 31), "Installing from what drive?  A:");
    EXPECT_EQ(Screen_Text(11, 8, 63),
              "Installing to what path?     C:\\KORVA                          ");
    EXPECT_EQ(Screen_Text(13, 13, 1), "\xDA");
    EXPECT_EQ(Screen_Text(13, 64, 1), "\xBF");
    EXPECT_EQ(Screen_Text(20, 13, 1), "\xC0");
    EXPECT_EQ(Screen_Text(20, 64, 1), "\xD9");
    for (int row = 14; row <= 19; ++row) {
      // The 50 columns from 14 to 63 lie inside the frame, whose sides stand in columns 13 and 64.
      std::string line = Screen_Text(row, 14, 50);
      size_t left = line.find_first_not_of(' ');
      size_t right = line.size() - 1 - line.find_last_not_of(' ');
      // A blank line gives npos. ASSERT leaves the lambda here, before left goes into the sum
      // below.
      ASSERT_NE(left, std::string::npos) << "credit line " << row;
      // Centred on the screen's middle, which lies 1.5 columns right of the box's.
      EXPECT_LE(std::abs(static_cast<int>(left + 14) - static_cast<int>(right + 15)), 1)
          << Screen_Dump();
    }
    EXPECT_EQ(Screen_Text(23, 8, 64),
              Centred(" Enter the letter of the drive holding your installation disk"));
  });
  run.term().type(kTab);
  run.term().when_idle(
      [] { EXPECT_EQ(Msg_Text(), "Enter the path to which to install your new program"); });
  // Esc on the form ends the program with 0 and without unpacking.
  run.term().type(kEsc);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(run.unpacked.empty());
}

// The source is the drive in the program's own path, in capitals. The target is the directory on
// the DOS path that holds ORRO.EXE: with it in C:\TOOLS the second row gets C:\TOOLS instead of
// C:\KORVA.
TEST(InstallerFlow, DefaultsFollowTheProgramsDriveAndThePath) {
  struct Case {
    const char* prog;
    const char* orro_in;  // folder of C: holding ORRO.EXE, on the DOS PATH
    const char* source;
    const char* target;
  } cases[] = {
      {"A:\\INSTALL.EXE", "", "A:", "C:\\KORVA"},
      {"c:\\setup\\install.exe", "tools", "C:", "C:\\TOOLS"},
  };
  for (const Case& c : cases) {
    InstallerRun run;
    setenv("DOS_PATH", "C:\\DOS;C:\\TOOLS", 1);
    if (*c.orro_in) {
      std::filesystem::create_directory(run.drive_c + "/" + c.orro_in);
      std::ofstream(run.drive_c + "/" + c.orro_in + "/orro.exe") << "MZ";
    }
    // Two Enters accept the form and start the unpacking; Esc then leaves at the AUTOEXEC.BAT
    // question, still with 0.
    run.term().type(K({kEnter, kEnter, kEsc}));
    EXPECT_EQ(run.run(c.prog), 0);
    // Cleared before the ASSERT below, which would otherwise leave the test with the variable
    // still set.
    unsetenv("DOS_PATH");
    ASSERT_EQ(run.unpacked.size(), 1u) << c.prog;
    EXPECT_EQ(run.unpacked[0].first, c.source);
    EXPECT_EQ(run.unpacked[0].second, c.target);
  }
}

TEST(InstallerFlow, WithoutDriveCTheTargetFallsBackToA) {
  InstallerRun run;
  std::string message;
  std::string drives = "A=" + run.drive_a;
  // Replaces the drives that InstallerRun set up, so it has to come after the constructor and
  // before run().
  ASSERT_EQ(Dos_InitFrom(drives.c_str(), run.drive_a, run.drive_a, &message), 0) << message;
  run.term().when_idle([] { EXPECT_EQ(Screen_Text(11, 37, 8), "A:\\KORVA"); });
  run.term().type(kEsc);
  EXPECT_EQ(run.run(), 0);
}

TEST(InstallerFlow, OneDiskInstallWithBothQuestionsAccepted) {
  InstallerRun run;
  run.term().type(kAccept);
  run.term().when_idle([] {
    EXPECT_EQ(Screen_Text(15, 8, 62),
              "A couple of additions should be made to your AUTOEXEC.BAT file");
    EXPECT_EQ(Screen_Text(16, 8, 55), "to allow your new program to be run from any directory.");
    EXPECT_EQ(Screen_Text(18, 8, 43), "Is it OK to edit your AUTOEXEC.BAT file?  Y");
  });
  run.term().type(kEnter);
  run.term().when_idle([] {
    EXPECT_EQ(Screen_Text(15, 8, 55), "This procedure should now reboot your computer in order");
    EXPECT_EQ(Screen_Text(16, 8, 36), "to put the new settings into effect.");
    EXPECT_EQ(Screen_Text(18, 8, 37), "Is it OK to restart your computer?  Y");
  });
  run.term().type(kEnter);
  run.term().when_idle([] {
    EXPECT_EQ(Msg_Text(), "Please remove your installation disk from drive A");
    EXPECT_EQ(Popup_Text(), "Press any key to continue");
    EXPECT_EQ(Screen_Text(24, 27, 26), "Press any key to continue ");
  });
  run.term().type(" ");
  run.term().when_idle([] { EXPECT_EQ(Msg_Text(), "Installation is complete"); });
  Let_The_Pause_Run_Out(run);
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.unpacked.size(), 1u);
  ASSERT_EQ(run.edited.size(), 1u);
  EXPECT_EQ(run.edited[0], "C:\\KORVA");
  EXPECT_TRUE(run.restart);
}

TEST(InstallerFlow, TwoDisksAskForTheSecond) {
  InstallerRun run;
  // One entry for each unpacking: the first leaves a second disk pending, the second does not. The
  // installer goes round again while the flag is set.
  run.disk2_after = {true, false};
  run.term().type(kAccept);
  run.term().when_idle([&] {
    EXPECT_EQ(run.unpacked.size(), 1u);
    EXPECT_EQ(Msg_Text(), "Please insert Distribution Disk #2 into the source drive");
    EXPECT_EQ(Popup_Text(), "Press any key to continue");
  });
  run.term().type(" ");
  run.term().when_idle([&] { EXPECT_EQ(run.unpacked.size(), 2u); });
  // Leaves at the AUTOEXEC.BAT question, so no edit is recorded although both disks were unpacked.
  run.term().type(kEsc);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(run.edited.empty());
}

// An unpacking failure stops the installer before the AUTOEXEC.BAT question. After one key it
// returns 1, unlike leaving with Esc, which returns 0.
TEST(InstallerFlow, FailedUnpackingSaysWhyAndEndsWithOne) {
  struct Case {
    Inst_UnpackResult result;
    const char* message;
  } cases[] = {
      {{-4, Inst_LoadError::kNone}, "Make sure that this path exists and repeat installation"},
      {{-3, Inst_LoadError::kNone}, "Check for an existing file with the same name and reinstall"},
      {{-2, Inst_LoadError::kNone},
       "Insufficient space on target drive\xC4\xC4Please make more room"},
      {{-1, Inst_LoadError::kNotFound},
       "Check that the source files are on the source drive and repeat"},
      {{-1, Inst_LoadError::kNotExecutable},
       "The distribution file appears to be corrupted, please check"},
      {{-1, Inst_LoadError::kNoMemory},
       "Please make more memory available and repeat installation"},
      {{-1, Inst_LoadError::kOther},
       "Unknown problem loading source files, please check your setup"},
      {{2, Inst_LoadError::kNone}, "Error in copying files.  Please check target drive and repeat"},
      {{255, Inst_LoadError::kNone},
       "Error in copying files.  Please check target drive and repeat"},
  };
  for (const Case& c : cases) {
    // A fresh run for each row, since queued keys and recorded calls belong to the run. The lambda
    // may hold c by reference because run() plays it within the same pass of the loop.
    InstallerRun run;
    run.unpack_results = {c.result};
    run.term().type(kAccept);
    run.term().when_idle([&] {
      EXPECT_EQ(Msg_Text(), c.message) << c.result.code;
      EXPECT_EQ(Popup_Text(), "Press any key to return to DOS");
      // The 30 characters centred in 80 columns start at column 25; reading from 24 takes in the
      // blank on either side.
      EXPECT_EQ(Screen_Text(24, 24, 32), " Press any key to return to DOS ");
    });
    run.term().type(" ");
    EXPECT_EQ(run.run(), 1) << c.result.code;
    EXPECT_TRUE(run.edited.empty());
  }
}

TEST(InstallerFlow, DefectiveFilesWarnAndGoOn) {
  InstallerRun run;
  run.unpack_results = {{1, Inst_LoadError::kNone}};
  run.term().type(kAccept);
  run.term().when_idle([] {
    EXPECT_EQ(Msg_Text(), "Files may be defective. Install again if problems arise");
    EXPECT_EQ(Popup_Text(), "Press any key to continue");
  });
  // The space dismisses the warning, then n and Enter refuse the edit. Without an edit there is no
  // restart question, and the installer goes straight to its end.
  run.term().type(K({" ", "n", kEnter}));
  run.term().when_idle([] { EXPECT_EQ(Msg_Text(), "Installation is complete"); });
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(run.edited.empty());
  EXPECT_FALSE(run.restart);
}

// Result 1 means that a new file was made, so the restart is still offered. Result 2 ends the
// installation after the message, yet the program returns 0 because the files are already in
// place.
TEST(InstallerFlow, AutoexecResults) {
  struct Case {
    int edit;
    const char* message;
    const char* popup;
    bool asks_restart;
  } cases[] = {
      {1, "Couldn't locate AUTOEXEC.BAT; created new file", "Press any key to continue", true},
      {2, "Unable to edit AUTOEXEC.BAT; please edit manually", "Press any key to return to DOS",
       false},
  };
  for (const Case& c : cases) {
    InstallerRun run;
    run.edit_result = c.edit;
    run.term().type(K({kEnter, kEnter, kEnter}));
    run.term().when_idle([&] {
      EXPECT_EQ(Msg_Text(), c.message);
      EXPECT_EQ(Popup_Text(), c.popup);
    });
    run.term().type(" ");
    if (c.asks_restart) {
      run.term().when_idle(
          [] { EXPECT_EQ(Screen_Text(18, 8, 37), "Is it OK to restart your computer?  Y"); });
      // Esc at the restart question counts as a refusal.
      run.term().type(kEsc);
    }
    EXPECT_EQ(run.run(), 0) << c.edit;
    EXPECT_FALSE(run.restart);
  }
}

TEST(InstallerFlow, RestartRefusedEndsWithoutRestart) {
  InstallerRun run;
  // K takes C strings, hence the c_str(). The Enter after the form agrees to the edit, and the n
  // answers the restart question.
  run.term().type(K({kAccept.c_str(), kEnter, "n", kEnter}));
  run.term().when_idle([] { EXPECT_EQ(Msg_Text(), "Installation is complete"); });
  EXPECT_EQ(run.run("C:\\INSTALL.EXE"), 0);
  EXPECT_EQ(run.edited.size(), 1u);
  EXPECT_FALSE(run.restart);
}

TEST(InstallerFlow, RestartFromAnotherDriveNeedsNoDiskRemoved) {
  InstallerRun run;
  run.term().type(K({kEnter, kEnter, kEnter, "y", kEnter}));
  run.term().when_idle([] {
    EXPECT_EQ(Msg_Text(), "Installation is complete");
    EXPECT_EQ(Popup_Text(), "");
  });
  Let_The_Pause_Run_Out(run);
  EXPECT_EQ(run.run("C:\\INSTALL.EXE"), 0);
  EXPECT_TRUE(run.restart);
}

// Ctrl-C or Esc at any point after the Yes to the restart, up to the end of
// the closing pause, leaves the restart out.
TEST(InstallerFlow, BreakOrEscAfterTheRestartIsAcceptedStopsIt) {
  struct Case {
    const char* what;
    const char* prog;
    bool at_popup;  // the key comes at "Please remove your installation disk"
    const char* key;
  } cases[] = {
      {"Ctrl-C at the closing pause", "C:\\INSTALL.EXE", false, "\x03"},
      {"Esc at the closing pause", "C:\\INSTALL.EXE", false, kEsc},
      {"Ctrl-C at the disk to remove", "A:\\INSTALL.EXE", true, "\x03"},
      {"Esc at the disk to remove", "A:\\INSTALL.EXE", true, kEsc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstallerRun run;
    run.term().type(K({kEnter, kEnter, kEnter, "y", kEnter}));
    if (c.at_popup) {
      run.term().when_idle(
          [] { EXPECT_EQ(Msg_Text(), "Please remove your installation disk from drive A"); });
    } else {
      run.term().when_idle([] { EXPECT_EQ(Msg_Text(), "Installation is complete"); });
    }
    run.term().type(c.key);
    Let_The_Pause_Run_Out(run);
    EXPECT_EQ(run.run(c.prog), 0);
    EXPECT_EQ(run.edited.size(), 1u);
    EXPECT_FALSE(run.restart);
  }
}

TEST(InstallerFlow, DriveChecksKeepTheCursorInTheField) {
  InstallerRun run;
  // No folder stands behind B:, so Enter is refused and the field keeps the letter for correction.
  run.term().type(K({"b", kEnter}));
  run.term().when_idle([] {
    EXPECT_EQ(Msg_Text(), "Please check your floppy drive and reenter the letter");
    EXPECT_EQ(Screen_Text(9, 37, 2), "B:");
  });
  // The a replaces the b and lets the cursor move on to the path. There q overwrites the first
  // character of C:\KORVA, which gives Q:\KORVA and a second refusal.
  run.term().type(K({"a", kEnter, "q", kEnter}));
  run.term().when_idle([] {
    EXPECT_EQ(Msg_Text(), "Enter a valid drive letter");
    EXPECT_EQ(Screen_Text(11, 37, 8), "Q:\\KORVA");
  });
  // The cursor is back on the drive letter, so c alone repairs the path. Enter then starts the
  // unpacking, and Esc leaves at the next question.
  run.term().type(K({"c", kEnter, kEsc}));
  EXPECT_EQ(run.run(), 0);
  ASSERT_EQ(run.unpacked.size(), 1u);
  EXPECT_EQ(run.unpacked[0].first, "A:");
  EXPECT_EQ(run.unpacked[0].second, "C:\\KORVA");
}

}  // namespace
