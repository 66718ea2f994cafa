// Before a print job: the definition found and read, the printer's status
// asked until it is ready, and the engine opened.
#include <gtest/gtest.h>

#include <string>

#include "print/printer_setup.h"
#include "tests/print/setup_fixture.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"

namespace {

class PrinterReady : public PrinterSetup {
 protected:
  void Choose(const char* device) {
    d.Dir("pd");
    Put_Def(d, "pd/epson.pd", "Epson FX-80", device);
    Write_Host_File(Prog_Inf(), Inf_Image("D:\\PD\\", "EPSON"));
    Init();
    ASSERT_TRUE(Printer_Chosen);
  }
  // Queues a check for the moment the screen waits for a key, so it must be called before the
  // blocking PRN_Ready and before the key that answers the message. The lambda keeps the bare
  // pointer, so the text has to outlive the call, as a literal does.
  void Expect_Shown(const char* text) {
    term.when_idle([text] { EXPECT_TRUE(Screen_Find(text, nullptr, nullptr)) << Screen_Dump(); });
  }
};

TEST_F(PrinterReady, WithoutAChoiceEveryJobIsRefused) {
  Init();
  Expect_Shown("Select Printer menu in the Print Options section.");
  term.type("x");
  EXPECT_FALSE(PRN_Ready());
  EXPECT_TRUE(fake.opened.empty());
}

TEST_F(PrinterReady, StatusBytesAreAskedAgainOnEnterUntilReady) {
  Choose("LPT2");
  // The first four bytes bring up the four texts below in order and the fifth is ready, so four
  // ENTER keys lead to five queries.
  fake.statuses = {0x18, 0x38, 0xC8, 0x80, 0x90};
  const char* texts[] = {"The printer is off line.", "The printer is out of paper.",
                         "The printer is off / printer not connected.",
                         "There is a problem with the printer."};
  for (const char* text : texts) {
    Expect_Shown(text);
    Expect_Shown("<ENTER> key to retry or press the <ESC> key to abort.");
    term.type(kEnter);
  }
  EXPECT_TRUE(PRN_Ready());
  EXPECT_EQ(fake.status_asked, std::vector<int>(5, 1)) << "LPT2 is BIOS printer 1";
  EXPECT_EQ(fake.opened, std::vector<std::string>{"D:\\PD\\|EPSON"});
  // A later job only checks the status and resets the printer.
  EXPECT_TRUE(PRN_Ready());
  // The size stays 1 from the first job, so the second one has not opened the engine again. The
  // status list is used up by then and its last byte, 0x90, repeats.
  EXPECT_EQ(fake.opened.size(), 1u);
  EXPECT_EQ(fake.resets, 1);
}

TEST_F(PrinterReady, EscOnAStatusMessageGivesUp) {
  Choose("lpt1");
  fake.statuses = {0x08};
  Expect_Shown("The printer is off line.");
  term.type(kEsc);
  EXPECT_FALSE(PRN_Ready());
  EXPECT_FALSE(Printer_Ready);
  EXPECT_TRUE(fake.opened.empty());
}

TEST_F(PrinterReady, ADeviceThatIsNoPrinterPortIsNeverReady) {
  Choose("com1");
  EXPECT_FALSE(PRN_Ready());
  EXPECT_TRUE(fake.status_asked.empty());
  // The definition is read before the device name is judged, so it counts as loaded although no
  // port was asked.
  EXPECT_TRUE(Def_Loaded);
}

TEST_F(PrinterReady, EngineRefusalIsAskedAboutUntilItOpens) {
  Choose("LPT1");
  // Two opens fail and each takes one ENTER; the third works. Only a successful open is recorded,
  // hence the single entry below.
  fake.open_fails = 2;
  Expect_Shown("Error - Unable to Initialize printer.  If the problem");
  term.type(kEnter);
  term.type(kEnter);
  EXPECT_TRUE(PRN_Ready());
  EXPECT_EQ(fake.opened.size(), 1u);
}

TEST_F(PrinterReady, MissingDefinitionAsksForItsDiskThenThePreviousOne) {
  Choose("LPT1");
  // The file goes only after Init has accepted the choice, so the loss is met in PRN_Ready. The
  // idle hook puts it back while the prompt is up, and the ENTER that follows finds it.
  std::remove((d / "pd/epson.pd").c_str());
  term.when_idle([&] {
    EXPECT_TRUE(Screen_Find("Files on it into drive D and press the <ENTER> key", nullptr, nullptr))
        << Screen_Dump();
    Put_Def(d, "pd/epson.pd", "Epson FX-80");
  });
  term.type(kEnter);
  Expect_Shown("Please insert previous disk into drive D and");
  term.type("x");
  EXPECT_TRUE(PRN_Ready());
}

TEST_F(PrinterReady, AShortOrDamagedDefinitionIsReportedAndNotUsed) {
  Choose("LPT1");
  std::string damaged = Read_Host_File(d / "pd/epson.pd");
  damaged[109] = 9;  // strategy out of range
  // The first image is nothing but zeros, the second keeps its full length with one bad byte.
  // Neither may get as far as a status query.
  for (const std::string& bytes : {std::string(461, '\0'), damaged}) {
    Write_Host_File(d / "pd/epson.pd", bytes);
    Expect_Shown("Error - Unable to read Printer Definition File (.PD)");
    term.type("x");
    EXPECT_FALSE(PRN_Ready());
    EXPECT_FALSE(Def_Loaded);
    EXPECT_TRUE(fake.status_asked.empty());
  }
}

}  // namespace
