// Opening a container through the menus' password panel, and through the
// command line's streams.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "container_test_util.h"
#include "tests/support/build_dir.h"
#include "tests/support/headless_machine.h"
#include "tests/support/screen_text.h"
#include "ui/display.h"
#include "ui/entry_panels.h"
#include "ui/screen_file.h"

namespace {

// Each test starts with a secure container already saved, whose password is "Open Me"; the tests
// then supply a near miss that differs in case only.
class Open_Through : public Container_File_Test {
 protected:
  void SetUp() override {
    Container_File_Test::SetUp();
    Save(Build_Container(CFS_FORMAT_SECURE, CFS_KIND_FILE, Reference_Tree(), "Open Me"));
  }
};

TEST_F(Open_Through, ThePanelAsksAgainAfterAWrongPasswordAndShowsTheNotice) {
  HeadlessMachine machine;
  HeadlessTerminal& term = machine.term;
  FILE* screens = fopen(Build_File("cfs_c.nvw").c_str(), "rb");
  ASSERT_NE(screens, nullptr);
  ASSERT_EQ(NVW_ReadScreenStream(screens, &NVW_Table), 1);
  fclose(screens);
  bool notice = false;
  term.type("open me\r");
  // The callback stands between the two typed entries, so it looks at the screen after the wrong
  // one has been refused and before the right one takes the notice down. Looking only after the
  // opening returns would miss it.
  term.when_idle([&] { notice = Screen_Find("Wrong Password", nullptr, nullptr); });
  term.type("Open Me\r");
  Menu_User_Io menu;
  CFS_Container* c = CFS_Open_Container(*menu.io().password, *menu.io().console);
  ASSERT_NE(c, nullptr);
  CFS_Close_Container(c);
  EXPECT_TRUE(notice) << "the wrong-password screen shows after the first wrong entry";
  Kit_Compose();
  EXPECT_FALSE(Screen_Find("Wrong Password", nullptr, nullptr)) << "taken down on success";
  NVW_FreeScreens(NVW_Table);
  // The table is a global that outlives this test, so it is cleared once freed and no later user
  // finds a stale pointer.
  NVW_Table = nullptr;
}

TEST_F(Open_Through, ACommandLineGivesThePasswordInAFileAndReadsTheReportFromAStream) {
  FILE* passwords = tmpfile();
  fputs("open me\r\nOpen Me\n", passwords);
  // The source reads through the file descriptor, past stdio's buffer: rewinding pushes the two
  // lines out to the file and sets the shared offset back to its start.
  rewind(passwords);
  FILE* report = tmpfile();
  Stream_Password source(fileno(passwords));
  Stream_Sink sink(report);
  CFS_Container* c = CFS_Open_Container(source, sink);
  ASSERT_NE(c, nullptr) << "the second line is the right password";
  CFS_Close_Container(c);

  // Out of passwords: the opening ends, and why a missing file failed is reported.
  EXPECT_EQ(CFS_Open_Container(source, sink), nullptr);
  remove(host_path().c_str());
  EXPECT_EQ(CFS_Open_Container(source, sink), nullptr);
  Bytes written = Bytes_Of(report);
  // Exact equality also shows that the wrong password and running out of passwords wrote nothing;
  // the missing file alone accounts for the text.
  EXPECT_EQ(std::string(written.begin(), written.end()),
            "Error Opening: C:\\TEST.CLF\nThe file was not found.\n");
  fclose(report);
  fclose(passwords);
}

}  // namespace
