// Standard output that takes no bytes (a full disk) fails the command with
// its cause on standard error, whatever the verb and however well the work
// itself went.
#include <string>
#include <vector>

#include "tests/cofferlok/cli_fixture.h"

namespace {

class CliStdout : public CliDrive {};

TEST_F(CliStdout, AFullStandardOutputFailsEveryVerbWithItsCause) {
  c.Dir("Project Notes");
  c.File("Project Notes/meeting 2027-01-04.txt", "agenda");
  c.File("Project Notes/Meeting 2027-01-04 (copy).txt", "agenda, again");
  Put_Fixture("reference_secure_poly1305.hex", "ref.clf");
  const std::vector<std::vector<std::string>> cases = {
      {"--help"},
      {"--version"},
      {"list", "--password-file", "pw", "ref.clf"},
      {"cat", "--password-file", "pw", "ref.clf", "Top/a.txt"},
      {"verify", "--password-file", "pw", "ref.clf"},
      {"protect", "--password-file", "pw", "Project Notes", "notes.clf"},
      {"unprotect", "--password-file", "pw", "notes.clf", "."},
  };
  Cli_Run_Options full;
  full.stdout_file = "/dev/full";
  for (const std::vector<std::string>& args : cases) {
    Cli_Result r = Run(args, full);
    EXPECT_EQ(r.status, 1) << args[0] << "\n" << r.err;
    EXPECT_EQ(r.err, "cofferlok: stdout: the disk is full\n") << args[0];
  }
  // The work was done all the same: protect stored the tree, unprotect
  // brought it back.
  EXPECT_EQ(c.Read("Project Notes/Meeting 2027-01-04 (copy).txt"), "agenda, again");
  EXPECT_FALSE(c.Exists("notes.clf"));
}

}  // namespace
