#pragma once
// Printer setup on a headless screen with the product's screens and colours,
// temporary drives C: and D:, a program folder of its own (drive Z:), a
// private configuration folder, and a fake engine and printer port.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "print/printer_def.h"
#include "temp_drive.h"
#include "tests/support/headless_machine.h"

// What the fake engine and port were asked, and what they answer.
struct Fake_Printer {
  std::vector<uint8_t> statuses;  // answered in turn; the last one repeats
  size_t next = 0;
  std::vector<int> status_asked;  // printer numbers queried
  int open_fails = 0;             // opens that fail before one works
  std::vector<std::string> opened;
  int closes = 0, resets = 0;
};
extern Fake_Printer* g_fake;

class PrinterSetup : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // A definition file in folder `dir` of a drive: its printer name and device.
  static void Put_Def(const TempDir& drive, const std::string& rel, const std::string& name,
                      const char* device = "LPT1");
  // The host path of PRINTER.INF beside the program, and in the config folder.
  std::string Prog_Inf() const { return prog / "printer.inf"; }
  std::string Config_Inf() const { return config.path() + "/cofferlok/PRINTER.INF"; }
  // Starts setup as the program does (reads PRINTER.INF).
  void Init();

  HeadlessMachine machine;
  HeadlessTerminal& term = machine.term;
  TempDir c, d, prog, config;
  Fake_Printer fake;
  std::string prog_dos;  // the program folder as a DOS path ("Z:\\")

 private:
  std::string saved_xdg_;
  bool had_xdg_ = false;
};

// Bytes of a host file ("" when missing).
std::string Read_Host_File(const std::string& path);
void Write_Host_File(const std::string& path, const std::string& bytes);
// A 516-byte PRINTER.INF image.
std::string Inf_Image(const std::string& dir, const std::string& name);
