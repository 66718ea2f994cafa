// A drive with more directories than a 16-bit row count holds, opened from
// Set Home Path and walked to its end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "frame/settings.h"
#include "tests/frame/program_run.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"
#include "tree/tree_paths.h"

namespace {

// 40 directories of 1000 each: 40,040 directories on 40,001 tree rows.
void MakeDrive(const std::string& root) {
  char path[512];
  for (int t = 0; t < 40; ++t) {
    std::snprintf(path, sizeof path, "%s/t%02d", root.c_str(), t);
    mkdir(path, 0755);
    for (int d = 0; d < 1000; ++d) {
      std::snprintf(path, sizeof path, "%s/t%02d/d%04d", root.c_str(), t, d);
      mkdir(path, 0755);
    }
  }
}

TEST(LargeDrive, FortyThousandDirectoriesOpenAndEndReachesTheLast) {
  ProgramRun run;
  MakeDrive(run.drive_c());
  auto& t = run.term();
  bool tree_seen = false, last_seen = false, above_seen = false;
  std::string home_after;
  t.type("m", kAfterSplashMs);
  t.type(kEnter);  // Manage Files
  t.type(kEnter);  // Set Defaults
  t.type(kEnter);  // Set Home Path: the drive menu
  t.type(kEnter);  // drive C:
  t.when_idle([&] {
    tree_seen = Screen_Find("SET HOME DIR", nullptr, nullptr) &&
                Screen_Find("T00", nullptr, nullptr) && Screen_Find("D0000", nullptr, nullptr);
    EXPECT_TRUE(tree_seen) << Screen_Dump();
  });
  t.type(kEnd);
  t.when_idle([&] {
    // The strip names the highlighted directory; the picture shows it and
    // the last lines of the tree.
    last_seen = Screen_Text(21, 3, 15) == "C:\\T39\\D0999   " && Screen_Find(
                                                                     "\xC0\xC4\xC4"
                                                                     "D0999",
                                                                     nullptr, nullptr);
    EXPECT_TRUE(last_seen) << Screen_Dump();
  });
  t.type(kPgUp);
  t.when_idle([&] {
    above_seen = Screen_Text(21, 3, 15) == "C:\\T39\\D0987   ";
    EXPECT_TRUE(above_seen) << Screen_Dump();
  });
  t.type(kEnd);
  t.type(kEnter);
  t.when_idle([&] { home_after = Home_Path; });
  t.type(kEsc);
  t.type(kEsc);
  t.type(kEsc);
  t.type(kEnter);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(tree_seen && last_seen && above_seen);
  EXPECT_EQ(home_after, "C:\\T39\\D0999");
}

}  // namespace
