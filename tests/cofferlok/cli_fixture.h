#pragma once
// A temporary drive C: for the real program, with the reference password
// in a file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "temp_drive.h"
#include "tests/cofferlok/cli_runner.h"
#include "tests/support/container_fixture.h"

constexpr const char* kFixturePassword = "Open Sesame";

class CliDrive : public ::testing::Test {
 protected:
  void SetUp() override { c.File("pw", std::string(kFixturePassword) + "\n"); }
  // Runs cofferlok in C:'s folder with C: as the only drive.
  Cli_Result Run(const std::vector<std::string>& args, Cli_Run_Options options = {}) {
    options.env.push_back("DOS_DRIVES=C=" + c.path());
    if (options.cwd.empty()) options.cwd = c.path();
    return Run_Cofferlok(args, options);
  }
  // A reference container under a name of C:'s folder, its bytes edited.
  void Put_Fixture(const char* fixture, const std::string& name,
                   void (*edit)(std::string*) = nullptr) {
    std::string bytes = Container_Fixture(fixture);
    if (edit) edit(&bytes);
    std::ofstream(c / name, std::ios::binary) << bytes;
  }
  TempDir c;
};
