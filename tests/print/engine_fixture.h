#pragma once
// An engine over a memory device: a definition is written to a scratch DOS
// drive, opened by name, and every byte the engine sends lands in Sent().
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "print/print_engine.h"
#include "tests/support/temp_folder.h"

// Font 0 at 10 characters per inch, 120 hics per inch, nothing else.
PRN_Def Plain_Def();
void Set_Ctl(PRN_Ctl_Str* field, const std::string& codes);

class Engine_Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes def as C:\<name>.pd and opens it; the bytes of the opening
  // reset are dropped unless keep is set.
  void Open(const PRN_Def& def, bool keep = false);
  void Write_Def(const PRN_Def& def, const std::string& name);
  std::string Host(const std::string& relative) const;
  // Bytes the device has received and those still queued in the engine.
  static std::string Sent();
  // Bytes the device has received, without flushing the engine.
  static std::string Delivered();
  static void Clear();
  // What the engine asked the opener for, and how often.
  static std::string Device_Name();
  static int Opens();
  static int Closes();
  // The memory device refuses bytes from its nth write on (0: never).
  static void Fail_From_Write(int nth);
  // Head position in hics.
  static double Hics_Position();

 private:
  std::unique_ptr<Temp_Folder> folder_;
  std::string root_;
};
