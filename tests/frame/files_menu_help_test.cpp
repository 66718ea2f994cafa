// The rename panel's help, in the whole program.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/frame/program_run.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"

namespace {

TEST(FilesMenu, HelpInTheRenamePanelExplainsTheNewName) {
  ProgramRun run;
  std::ofstream(run.drive_c() + "/a.txt") << "alpha";
  auto& t = run.term();
  bool asked = false, helped = false, back = false;
  t.type("m", kAfterSplashMs);
  t.type(kEnter);  // the Manage Files pull-down
  t.type("r");
  t.type(kEnter);  // Rename File: the drive menu
  t.type(kEnter);
  t.type(kHome);   // the root
  t.type(kEnter);  // its files
  t.type(kEnter);  // A.TXT
  t.type(kEnter);  // into the root
  t.when_idle([&] {
    asked = Screen_Find("Enter New Name For File", nullptr, nullptr);
    EXPECT_TRUE(asked) << Screen_Dump();
  });
  t.type(kF1);
  t.when_idle([&] {
    helped = Screen_Find("New Name", nullptr, nullptr) &&
             Screen_Find("the file moves there", nullptr, nullptr);
    EXPECT_TRUE(helped) << Screen_Dump();
  });
  t.type(kEsc);  // the help page
  t.when_idle([&] {
    back = Screen_Find("Enter New Name For File", nullptr, nullptr);
    EXPECT_TRUE(back) << Screen_Dump();
  });
  t.type(kEsc);  // the panel
  t.type(kEsc);  // the drive menu
  t.type(kEsc);  // the pull-down
  t.type(kEsc);
  t.type(kEnter);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(asked && helped && back);
  std::ifstream in(run.drive_c() + "/a.txt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "alpha");
}

}  // namespace
