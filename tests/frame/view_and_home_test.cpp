// Set Home Path and View Directory walked with keys on a temporary drive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/dos/dos_path.h"
#include "tests/frame/program_run.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"
#include "tree/dir_tree.h"
#include "tree/tree_paths.h"

namespace {

void QuitByKeys(HeadlessTerminal& t) {
  t.type(kEsc);
  t.type(kEnter);
}

// The reference container of the container tests: a tree TOP with SUB~1,
// password "Open Sesame".
void Put_Reference_Container(const std::string& path) {
  std::ifstream in(CONTAINER_FIXTURE_DIR "/reference_secure.hex");
  std::stringstream text;
  text << in.rdbuf();
  std::string hex;
  std::istringstream lines(text.str());
  for (std::string line; std::getline(lines, line);) hex += line.substr(0, line.find('#'));
  std::string bytes;
  std::regex pair("[0-9a-fA-F]{2}");
  for (auto it = std::sregex_iterator(hex.begin(), hex.end(), pair); it != std::sregex_iterator();
       ++it)
    bytes += static_cast<char>(std::stoi(it->str(), nullptr, 16));
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SetHomePath, ChosenDirectoryBecomesTheHome) {
  ProgramRun run;
  mkdir((run.drive_c() + "/alpha").c_str(), 0755);
  mkdir((run.drive_c() + "/beta").c_str(), 0755);
  auto& t = run.term();
  bool tree_seen = false;
  std::string home_after;
  t.type("m", kAfterSplashMs);
  t.type(kEnter);  // Manage Files
  t.type(kEnter);  // Set Defaults
  t.type(kEnter);  // Set Home Path: the drive menu
  t.type(kEnter);  // drive C:
  t.when_idle([&] {
    tree_seen = Screen_Find("SET HOME DIR", nullptr, nullptr) &&
                Screen_Find("ALPHA", nullptr, nullptr) && Screen_Find("BETA", nullptr, nullptr);
    EXPECT_TRUE(tree_seen) << Screen_Dump();
  });
  t.type(kDown);
  t.type(kEnter);
  t.when_idle([&] {
    home_after = Home_Path;
    EXPECT_TRUE(Screen_Find(" Set Home Path   ", nullptr, nullptr)) << "back in Set Defaults";
  });
  t.type(kEsc);
  t.type(kEsc);
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(tree_seen);
  EXPECT_EQ(home_after, "C:\\ALPHA");
  char cwd[kPathSize];
  EXPECT_STREQ(DT_GetCwd(cwd), "C:\\ALPHA") << "the program ends in the home directory";
}

TEST(ViewDirectory, ShowsTheTreeStoredInAContainerAfterItsPassword) {
  ProgramRun run;
  Put_Reference_Container(run.drive_c() + "/secure.clf");
  auto& t = run.term();
  bool list_seen = false, tree_seen = false;
  t.type("v", kAfterSplashMs);
  t.type(kEnter);
  t.type(kDown);
  t.type(kEnter);  // View Directory: screen 19 and the drive menu
  t.type(kEnter);  // drive C:
  t.type(kEnter);  // its root directory
  t.when_idle([&] {
    list_seen = Screen_Find("SECURE.CLF", nullptr, nullptr);
    EXPECT_TRUE(list_seen) << Screen_Dump();
  });
  t.type(kRight);
  t.type(kEnter);  // the container
  t.when_idle([&] {
    EXPECT_TRUE(Screen_Find("Enter Password to Read CLF", nullptr, nullptr)) << Screen_Dump();
  });
  t.type("Open Sesa");
  t.type("me\r");
  t.when_idle([&] {
    tree_seen = Screen_Find(" View Cofferlok-File Directory", nullptr, nullptr) &&
                Screen_Find("TOP", nullptr, nullptr) && Screen_Find("SUB~1", nullptr, nullptr);
    EXPECT_TRUE(tree_seen) << Screen_Dump();
  });
  t.type(kEsc);  // leaves the container's tree: the next choice
  t.type(kEsc);  // leaves the drive menu
  t.when_idle([&] { EXPECT_TRUE(Screen_Find(" View Directory ", nullptr, nullptr)); });
  t.type(kEsc);
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(list_seen);
  EXPECT_TRUE(tree_seen);
}

}  // namespace
