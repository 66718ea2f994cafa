// Start-up errors that name the program's own files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/frame/program_run.h"

namespace {

// A program folder that lies on no drive: it gets drive Z:, a letter the
// user has never mapped, so the message must say where that is on the host.
TEST(Startup, MissingScreenFileIsNamedByItsDosAndItsHostPath) {
  char tmpl[] = "/tmp/cofferlok-prog-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::ofstream(dir + "/cofferlok").put('\0');
  ProgramRun run;
  run.set_program_dir(dir);
  EXPECT_EQ(run.run(), 1);
  EXPECT_EQ(run.stderr_text(),
            "cofferlok: cannot read the screen file Z:\\cfs_c.nvw (" + dir + "/cfs_c.nvw)\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
