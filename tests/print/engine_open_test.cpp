#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/dos/dos_faults.h"
#include "tests/print/engine_fixture.h"

namespace {

class Engine_Open : public Engine_Test {};

// Opening resets the printer: reset, bold off, underline off, font 0; the
// bytes reach the device at once. Closing resets it again.
TEST_F(Engine_Open, OpenAndCloseResetThePrinter) {
  PRN_Def def = Plain_Def();
  PRN_SetText(def.Device, "C:\\OUT.PRN");
  Set_Ctl(&def.Reset, "\033@");
  Set_Ctl(&def.Bold_Off, "\033F");
  Set_Ctl(&def.Under_Off, "\033-0");
  Set_Ctl(&def.Fonts[0].Select, "\x12");
  Write_Def(def, "PD/EPSON");
  const char* reset = "\033@\033F\033-0\x12";
  int closes = 0;
  for (const char* directory : {"C:\\PD", "C:\\PD\\"}) {
    ASSERT_EQ(0, PRN_Open(directory, "EPSON")) << directory;
    EXPECT_EQ("C:\\OUT.PRN", Device_Name());
    EXPECT_EQ(reset, Delivered());
    PRN_Puts("x");
    Clear();
    PRN_Close();
    EXPECT_EQ(reset, Sent());
    EXPECT_EQ(++closes, Closes());
    EXPECT_EQ(-1.0, PRN_Get(12));
    Clear();
  }
  Write_Def(def, "LOCAL");
  EXPECT_EQ(0, PRN_Open(nullptr, "LOCAL"));  // the name alone, in the current directory
}

std::string Host_File(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return "(none)";
  std::string bytes;
  char buffer[256];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

size_t Entries(const std::string& directory) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) ++n;
  return n;
}

// The default device is a DOS file written in binary; it takes the place of
// an older file only when the whole job is on the disk.
TEST_F(Engine_Open, DefaultDeviceIsADosFile) {
  PRN_Set_Device_Opener(nullptr);
  PRN_Def def = Plain_Def();
  PRN_SetText(def.Device, "C:\\PD\\OUT.PRN");
  Set_Ctl(&def.Reset, "\033@");
  Write_Def(def, "TEST");
  ASSERT_EQ(0, PRN_Open("C:\\", "TEST"));
  PRN_Puts("a\nb");
  PRN_Close();
  EXPECT_FALSE(PRN_Output_Failed());
  // New DOS files get lower-case host names.
  EXPECT_EQ("\033@a\n\rb\033@", Host_File(Host("PD/out.prn")));
  ASSERT_EQ(0, PRN_Open("C:\\", "TEST"));
  PRN_Puts("c");
  PRN_Close();
  EXPECT_EQ("\033@c\033@", Host_File(Host("PD/out.prn")));
  EXPECT_EQ(1u, Entries(Host("PD")));
}

// A job that fails on the disk leaves the older print whole and nothing
// beside it.
TEST_F(Engine_Open, FailedFileJobKeepsTheOlderFile) {
  PRN_Set_Device_Opener(nullptr);
  PRN_Def def = Plain_Def();
  PRN_SetText(def.Device, "C:\\PD\\OUT.PRN");
  Write_Def(def, "TEST");
  for (Dos_Call kind : {Dos_Call::kOpen, Dos_Call::kWrite, Dos_Call::kFsync, Dos_Call::kRename}) {
    {
      FILE* old = std::fopen(Host("PD/out.prn").c_str(), "wb");
      ASSERT_NE(nullptr, old);
      std::fputs("older print", old);
      std::fclose(old);
    }
    Dos_InjectFault(kind, 1, ENOSPC);
    if (PRN_Open("C:\\", "TEST") == 0) {
      PRN_Puts(std::string(5000, 'x').c_str());
      PRN_Close();
      EXPECT_TRUE(PRN_Output_Failed()) << static_cast<int>(kind);
    }
    EXPECT_TRUE(Dos_FaultFired()) << static_cast<int>(kind);
    Dos_ClearFaults();
    EXPECT_EQ("older print", Host_File(Host("PD/out.prn"))) << static_cast<int>(kind);
    EXPECT_EQ(1u, Entries(Host("PD"))) << static_cast<int>(kind);
  }
}

struct Refusal {
  const char* what;
  std::function<void(PRN_Def*)> spoil;
};

// Definitions the engine cannot lay out are refused before anything is
// sent or any device opened.
TEST_F(Engine_Open, RefusesDefinitionsItCannotLayOut) {
  const Refusal cases[] = {
      {"no fonts", [](PRN_Def* d) { d->Font_Count = 0; }},
      {"pdefine's default of 0 hics per inch", [](PRN_Def* d) { d->Hics_Per_Inch = 0; }},
      {"negative hics per inch", [](PRN_Def* d) { d->Hics_Per_Inch = -120; }},
      {"hics per inch no number", [](PRN_Def* d) { d->Hics_Per_Inch = std::nan(""); }},
      {"hics per inch beyond range", [](PRN_Def* d) { d->Hics_Per_Inch = 1e300; }},
      {"less than one hic per inch", [](PRN_Def* d) { d->Hics_Per_Inch = 3e-307; }},
      {"used font of 0 CPI",
       [](PRN_Def* d) {
         d->Font_Count = 2;
         PRN_SetText(d->Fonts[1].Name, "Bad");
         d->Fonts[1].CPI = 0;
       }},
      {"negative CPI", [](PRN_Def* d) { d->Fonts[0].CPI = -10; }},
      {"infinite CPI", [](PRN_Def* d) { d->Fonts[0].CPI = INFINITY; }},
      {"font count beyond the table", [](PRN_Def* d) { d->Font_Count = 11; }},
      {"control string too long", [](PRN_Def* d) { d->Reset.Count = 10; }},
      {"unknown strategy", [](PRN_Def* d) { d->Strategy = 4; }},
  };
  for (const Refusal& c : cases) {
    PRN_Def def = Plain_Def();
    c.spoil(&def);
    Write_Def(def, "BAD");
    EXPECT_EQ(-1, PRN_Open("C:\\", "BAD")) << c.what;
    EXPECT_EQ(0, Opens()) << c.what;
    EXPECT_EQ(-1.0, PRN_Get(12)) << c.what;
  }
  // A font beyond the count is never looked at.
  PRN_Def def = Plain_Def();
  def.Fonts[3].CPI = 0;
  Write_Def(def, "GOOD");
  EXPECT_EQ(0, PRN_Open("C:\\", "GOOD"));
}

TEST_F(Engine_Open, RefusesMissingShortAndUnnamedFiles) {
  EXPECT_EQ(-1, PRN_Open("C:\\", "NONE"));
  EXPECT_EQ(PRN_FAULT_OPEN, PRN_Open_Fault());
  FILE* file = std::fopen(Host("SHORT.pd").c_str(), "wb");
  ASSERT_NE(nullptr, file);
  std::string part(461, '\0');
  std::fwrite(part.data(), 1, part.size(), file);
  std::fclose(file);
  EXPECT_EQ(-1, PRN_Open("C:\\", "SHORT"));
  EXPECT_EQ(PRN_FAULT_SHORT, PRN_Open_Fault());
  EXPECT_EQ(-1, PRN_Open("C:\\", ""));
  EXPECT_EQ(-1, PRN_Open("C:\\", nullptr));
  EXPECT_EQ(0, Opens());
}

std::unique_ptr<PRN_Device_Out> No_Device(const char*) {
  return nullptr;
}

TEST_F(Engine_Open, DeviceThatCannotBeOpenedLeavesTheEngineClosed) {
  Write_Def(Plain_Def(), "TEST");
  PRN_Set_Device_Opener(No_Device);
  EXPECT_EQ(-1, PRN_Open("C:\\", "TEST"));
  EXPECT_EQ(-1.0, PRN_Get(12));
}

// Two printers at most; the later one is current until it is closed.
TEST_F(Engine_Open, AtMostTwoPrinters) {
  PRN_Def first = Plain_Def();
  PRN_Def second = Plain_Def();
  second.Fonts[0].CPI = 12;
  Write_Def(first, "FIRST");
  Write_Def(second, "SECOND");
  ASSERT_EQ(0, PRN_Open("C:\\", "FIRST"));
  ASSERT_EQ(0, PRN_Open("C:\\", "SECOND"));
  EXPECT_EQ(-1, PRN_Open("C:\\", "FIRST"));
  EXPECT_EQ(12, PRN_Get(7));
  PRN_Close();
  EXPECT_EQ(10, PRN_Get(7));
  PRN_Close();
  EXPECT_EQ(-1.0, PRN_Get(7));
}

// A device that stops taking bytes is noted; the rest of the job is dropped.
TEST_F(Engine_Open, RefusedBytesAreReported) {
  Open(Plain_Def());
  EXPECT_FALSE(PRN_Output_Failed());
  Fail_From_Write(1);
  PRN_Puts("lost");
  PRN_Flush();
  EXPECT_TRUE(PRN_Output_Failed());
}

// Nothing happens while no printer is open.
TEST_F(Engine_Open, ClosedEngineDoesNothing) {
  PRN_Puts("abc");
  PRN_Move(100);
  PRN_Form_Feed();
  PRN_Set(3, 5);
  EXPECT_EQ(nullptr, PRN_Line(0, 8, PRN_ALIGN_LEFT, "abc"));
  EXPECT_EQ(-1.0, PRN_Get(1));
  EXPECT_EQ(0, Opens());
  EXPECT_EQ("", Sent());
}

}  // namespace
