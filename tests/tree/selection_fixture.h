#pragma once
// A headless screen with the product's screens, colours and shared windows,
// and temporary drives C: and D:, for the selection scenarios.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_stream.h"
#include "platform/term/headless_terminal.h"
#include "temp_drive.h"
#include "tests/support/build_dir.h"
#include "tests/support/headless_machine.h"
#include "tests/support/screen_text.h"
#include "tests/tree/tree_windows_fixture.h"
#include "ui/screen_file.h"

// Colours of the colour adapter for entries 0-4 and 10-18.
constexpr uint16_t kTestAttrs[19] = {0x17, 0x1D, 0x17, 0x30, 0x17, 0x1B, 0x30, 0x07, 0x07, 0x07,
                                     0x30, 0x1B, 0x17, 0x1F, 0x1E, 0x1E, 0x1B, 0x16, 0x1B};

class SelectionScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string msg;
    std::string drive_list = "C=" + c.path() + ";D=" + d.path();
    ASSERT_EQ(Dos_InitFrom(drive_list.c_str(), SUITE_BUILD_DIR, c.path(), &msg), 0) << msg;
    std::string screens;
    ASSERT_TRUE(Dos_FromHostPath(Build_File("cfs_c.nvw"), &screens));
    ASSERT_TRUE(NVW_ReadScreens(screens.c_str(), &NVW_Table));
    DT_Build_Window = nullptr;
    Tree_Windows_Set_Up(kTestAttrs);
  }
  void TearDown() override { Tree_Windows_Tear_Down(); }
  HeadlessMachine machine;
  HeadlessTerminal& term = machine.term;
  TempDir c, d;
};
