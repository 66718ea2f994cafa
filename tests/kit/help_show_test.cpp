// The help window reads its file through the DOS layer: a host link in the
// file's place, or on the way to it, is never followed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kit/help.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_stream.h"
#include "tests/support/headless_machine.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_folder.h"

namespace {

// A fatal assertion is allowed just in a function returning void, and it leaves this function
// alone, not the calling test.
void Write(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// The title is what tells the two files apart on the screen.
std::string HelpText(const char* title) {
  return std::string("CFHELP 1\r\n@topic mainmenu ") + title + "\r\nSome text.\r\n@end\r\n";
}

TEST(HelpShow, FollowsNoHostLink) {
  Temp_Folder drive_folder("helpdrive"), out_folder("helpout");
  const std::string &drive = drive_folder.path(), &outside = out_folder.path();
  Write(drive + "/help.hlp", HelpText("Inside Help"));
  Write(outside + "/out.hlp", HelpText("Outside Help"));
  ASSERT_EQ(symlink((outside + "/out.hlp").c_str(), (drive + "/link.hlp").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), (drive + "/linkdir").c_str()), 0);
  const struct {
    const char* file;
    bool shown;
  } cases[] = {
      {"D:\\HELP.HLP", true},
      {"D:\\LINK.HLP", false},
      {"D:\\LINKDIR\\OUT.HLP", false},
  };
  for (const auto& c : cases) {
    HeadlessMachine machine;
    std::string msg;
    ASSERT_EQ(Dos_InitFrom(("D=" + drive).c_str(), "", drive, &msg), 0) << msg;
    bool inside_seen = false, outside_seen = false;
    machine.term.when_idle([&] {
      inside_seen = Screen_Dump().find("Inside Help") != std::string::npos;
      outside_seen = Screen_Dump().find("Outside") != std::string::npos;
    });
    machine.term.type("\x1b");
    if (!c.shown) machine.allow_unfinished_script();  // no window, so no key is read
    EXPECT_EQ(HL_Show(c.file, "mainmenu", nullptr, nullptr, 0) != 0, c.shown) << c.file;
    EXPECT_EQ(inside_seen, c.shown) << c.file;
    EXPECT_FALSE(outside_seen) << c.file;
  }
  Dos_Init("", nullptr);  // the default drives again, for the other tests
}

}  // namespace
