#pragma once
// A headless screen with the product's screens, colours and shared windows,
// and temporary drives C: and D:, for the selection scenarios.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit/window.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_stream.h"
#include "platform/term/headless_terminal.h"
#include "temp_drive.h"
#include "tests/support/build_dir.h"
#include "tests/support/headless_machine.h"
#include "tests/support/screen_text.h"
#include "tree/dir_tree.h"
#include "tree/shared_windows.h"
#include "tree/tree_paths.h"
#include "ui/display.h"
#include "ui/screen_file.h"
#include "ui/screens.h"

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
    std::memcpy(Attr_Table, kTestAttrs, sizeof kTestAttrs);
    for (int i = 0; i < 9; ++i) Tree_Attrs[i] = Attr_Table[10 + i];
    const int menu_entries[5] = {0, 4, 3, 2, 29};
    for (int i = 0; i < 5; ++i) Menu_Attrs[i] = Attr_Table[menu_entries[i]];
    const int shared[4] = {7, 2, 4, 3};
    for (int i = 0; i < 4; ++i) Tree_Windows[i] = Copy(shared[i]);
    Drive_Frame_Window = Copy(8);
    Scan_Progress = nullptr;
    DT_Build_Window = nullptr;
    DT_InitDrives();
    DT_GetCwd(Cur_Path);
    Home_Path[0] = 0;
    DT_SetHome(Cur_Path);
  }
  void TearDown() override {
    DT_FreeAll();
    for (Window& w : Tree_Windows) {
      WN_Destroy(w);
      w = nullptr;
    }
    WN_Destroy(Drive_Frame_Window);
    Drive_Frame_Window = nullptr;
    NVW_FreeScreens(NVW_Table);
    NVW_Table = nullptr;
  }
  static Window Copy(int number) {
    Window w = Screen_Window(number, 1);
    if (!w) return nullptr;
    Window copy = WN_Create(w->rows, w->cols, w->attr);
    if (copy) copy->image = w->image;
    return copy;
  }
  HeadlessMachine machine;
  HeadlessTerminal& term = machine.term;
  TempDir c, d;
};
