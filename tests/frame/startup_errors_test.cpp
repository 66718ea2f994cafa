// Start-up errors that name the program's own files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/frame/program_run.h"
#include "tests/support/temp_folder.h"

namespace {

// A program folder that lies on no drive: it gets drive Z:, a letter the
// user has never mapped, so the message must say where that is on the host.
TEST(Startup, MissingScreenFileIsNamedByItsDosAndItsHostPath) {
  Temp_Folder folder("cofferlok-prog");
  const std::string& dir = folder.path();
  std::ofstream(dir + "/cofferlok").put('\0');
  ProgramRun run;
  run.set_program_dir(dir);
  EXPECT_EQ(run.run(), 1);
  EXPECT_EQ(run.stderr_text(),
            "cofferlok: cannot read the screen file Z:\\cfs_c.nvw (" + dir + "/cfs_c.nvw)\n");
}

}  // namespace
