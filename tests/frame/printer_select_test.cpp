// Select Printer from the Print Options menu, through the print engine to a
// printer port that writes into a host file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "print/printer_def.h"
#include "tests/frame/program_run.h"
#include "tests/support/build_dir.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A program folder of its own (so the choice is not written into the
// build), a private configuration folder, and LPT1 going into a file.
class SelectPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = folder_.path();
    prog_ = root_ + "/prog";
    fs::create_directories(prog_);
    for (const char* f : {"cfs_c.nvw", "cofr_c.hlp", "cofr_m.hlp"})
      fs::copy_file(Build_File(f), prog_ + "/" + f);
    std::ofstream(prog_ + "/cofferlok").put('\0');
    Save_Env("XDG_CONFIG_HOME", (root_ + "/config").c_str(), &xdg_);
    Save_Env("DOS_LPT1", ("file:" + root_ + "/lpt1.out").c_str(), &lpt1_);
  }
  void TearDown() override {
    Restore_Env("XDG_CONFIG_HOME", xdg_);
    Restore_Env("DOS_LPT1", lpt1_);
  }
  static void Save_Env(const char* name, const char* value, std::pair<bool, std::string>* saved) {
    const char* was = std::getenv(name);
    *saved = {was != nullptr, was ? was : ""};
    setenv(name, value, 1);
  }
  static void Restore_Env(const char* name, const std::pair<bool, std::string>& saved) {
    if (saved.first)
      setenv(name, saved.second.c_str(), 1);
    else
      unsetenv(name);
  }
  Temp_Folder folder_{"cofferlok-prn"};
  std::string root_, prog_;
  std::pair<bool, std::string> xdg_, lpt1_;
};

void Put_Def(const std::string& path) {
  PRN_Def def{};
  PRN_SetText(def.Name, "Epson FX-80");
  PRN_SetText(def.Device, "LPT1");
  def.Hics_Per_Inch = 120;
  def.Reset = PRN_Ctl_Str{2, {0x1B, '@'}};
  def.Font_Count = 1;
  PRN_SetText(def.Fonts[0].Name, "Pica");
  def.Fonts[0].CPI = 10;
  uint8_t image[PRN_DEF_IMAGE_SIZE] = {};
  PRN_Def_Pack(def, image);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<char*>(image), sizeof image);
}

TEST_F(SelectPrinter, ChosenInTheMenusItIsKeptAndTheEngineOpensThePort) {
  ProgramRun run;
  run.set_program_dir(prog_);
  fs::create_directories(run.drive_c() + "/pd");
  Put_Def(run.drive_c() + "/pd/epson.pd");
  auto& t = run.term();
  t.type("p", kAfterSplashMs);
  t.type(kEnter);  // Print Options
  t.type("s");
  t.type(kEnter);  // Select Printer
  t.when_idle([] {
    EXPECT_EQ(Screen_Text(9, 34, 23), " Set Path For PD Files ") << Screen_Dump();
    EXPECT_EQ(Screen_Text(10, 34, 23), " Choose Printer        ");
  });
  t.type(kEnter);  // Set Path: the drive menu
  t.type("c");
  t.type(kEnter);  // drive C: its tree
  t.type(kDown);   // PD
  t.type(kEnter);
  t.type("c");
  t.type(kEnter);  // Choose Printer
  t.when_idle([] { EXPECT_EQ(Screen_Text(12, 45, 16), " Epson FX-80    ") << Screen_Dump(); });
  t.type(kEnter);  // chosen: saved and set up
  t.when_idle([&] {
    EXPECT_EQ(Screen_Text(9, 34, 23), " Set Path For PD Files ") << Screen_Dump();
    EXPECT_EQ(Read(root_ + "/lpt1.out"), "\x1b@") << "the engine has the port open and reset";
  });
  t.type(kEsc);
  t.type(kEsc);
  t.type(kEsc);
  t.type(kEnter);  // quit
  EXPECT_EQ(run.run(), 0);
  std::string inf = Read(prog_ + "/printer.inf");
  ASSERT_EQ(inf.size(), 516u);
  EXPECT_EQ(inf.substr(0, 8), std::string("C:\\PD\\\0\0", 8));
  EXPECT_EQ(inf.substr(260, 7), std::string("EPSON\0\0", 7));
  EXPECT_FALSE(fs::exists(root_ + "/config")) << "a writable program folder keeps it";
}

}  // namespace
