/*
 * Checks how a restart command is cut into words, and how the command in DOS_RESTART_COMMAND is
 * run and its outcome reported. The variable belongs to the whole process, so both Reboot tests
 * unset it at their end.
 */
#include "install/restart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "temp_drive.h"

namespace {

TEST(SplitCommand, Words) {
  using Words = std::vector<std::string>;
  struct Case {
    const char* text;
    bool ok;
    Words words;
  };
  const Case cases[] = {
      {"systemctl reboot", true, {"systemctl", "reboot"}},
      {"  a\t b  ", true, {"a", "b"}},
      {"say 'one; two' \"$HOME `x`\"", true, {"say", "one; two", "$HOME `x`"}},
      {"a\\ b \"q\\\"q\" ''", true, {"a b", "q\"q", ""}},
      {"x;rm -rf /", true, {"x;rm", "-rf", "/"}},
      {"", false, {}},
      {"   ", false, {}},
      {"'open", false, {}},
      {"end\\", false, {}},
  };
  for (const Case& k : cases) {
    Words words;
    EXPECT_EQ(Inst_Split_Command(k.text, &words), k.ok) << k.text;
    // For refused text (empty, blank, an open quote, a trailing backslash) only the verdict
    // counts. An empty pair of quotes is still a word.
    if (k.ok) {
      EXPECT_EQ(words, k.words) << k.text;
    }
  }
}

TEST(Reboot, RunsTheCommandOnlyWhenSet) {
  TempDir d;
  unsetenv("DOS_RESTART_COMMAND");
  EXPECT_EQ(Inst_Reboot(), -1);
  // Words reach the program as they are; nothing is run by a shell.
  std::string marker = d / "restarted; echo no shell";
  setenv("DOS_RESTART_COMMAND", ("touch '" + marker + "'").c_str(), 1);
  EXPECT_EQ(Inst_Reboot(), 0);
  EXPECT_EQ(d.Names(), std::vector<std::string>{"restarted; echo no shell"});
  setenv("DOS_RESTART_COMMAND", "false", 1);
  EXPECT_EQ(Inst_Reboot(), 1);
  setenv("DOS_RESTART_COMMAND", "/no/such/restart/program", 1);
  // A program that cannot be started gives 127, the shells' status for a command not found; false
  // above returned its own exit status, 1.
  EXPECT_EQ(Inst_Reboot(), 127);
  unsetenv("DOS_RESTART_COMMAND");
}

TEST(Reboot, ABreakBeforeTheStartRunsNothing) {
  TempDir d;
  std::string marker = d / "restarted";
  setenv("DOS_RESTART_COMMAND", ("touch '" + marker + "'").c_str(), 1);
  // A callback that answers true gives -2, and touch must not have left its marker.
  EXPECT_EQ(Inst_Reboot([] { return true; }), -2);
  EXPECT_TRUE(d.Names().empty());
  EXPECT_EQ(Inst_Reboot([] { return false; }), 0);
  EXPECT_EQ(d.Names(), std::vector<std::string>{"restarted"});
  unsetenv("DOS_RESTART_COMMAND");
}

}  // namespace
