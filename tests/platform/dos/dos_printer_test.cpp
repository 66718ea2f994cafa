// Printers as DOS programs name them: the ports follow DOS_LPTn, a file
// path is written through the DOS layer and replaced only when complete.
#include "platform/dos/dos_printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_faults.h"
#include "temp_drive.h"

namespace {

// Maps D: to a subdirectory of the temporary tree and points the nine ports at files beside it, so
// port output and files on the drive cannot be confused.
class DosPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string msg;
    d.Dir("drive");
    ASSERT_EQ(Dos_InitFrom(("D=" + (d / "drive")).c_str(), "", d / "drive", &msg), 0) << msg;
    // Every port is set again before each test, overwriting existing values, so a test may
    // redirect or unset a port without affecting the next one.
    for (int n = 1; n <= 9; ++n)
      setenv(("DOS_LPT" + std::to_string(n)).c_str(), ("file:" + Port(n)).c_str(), 1);
  }
  // Injected faults outlive a test body, so they are cleared here even when a fatal assertion left
  // the test early.
  void TearDown() override { Dos_ClearFaults(); }
  std::string Port(int n) const { return d / ("port" + std::to_string(n)); }
  // True only if opening, writing and closing all succeed. After a failed write Close is not
  // called, and the printer object is simply destroyed.
  static bool Print(const char* device, const std::string& bytes) {
    std::unique_ptr<Dos_Printer_Out> out = Dos_Open_Printer(device);
    return out && out->Write(bytes.data(), bytes.size()) && out->Close();
  }
  TempDir d;
};

TEST_F(DosPrinter, PortNamesReachTheirPorts) {
  // Directory and extension do not matter once the base name is a port: C:\DOS\LPT4.TXT reaches
  // port 4 although C: is not mapped. PRN stands for port 1.
  struct Case {
    const char* device;
    int port;
  } cases[] = {{"LPT1", 1},
               {"lpt3", 3},
               {"Lpt9", 9},
               {"PRN", 1},
               {"prn:", 1},
               {"LPT2:", 2},
               {"C:\\DOS\\LPT4.TXT", 4},
               {"D:lpt5", 5}};
  for (const Case& c : cases) {
    std::string bytes = std::string("to ") + c.device + "\x1b\x00\xff";
    // Port files are appended to, and three of the cases lead to port 1, so the expected content
    // is whatever was there plus the new bytes.
    std::string before = d.Read("port" + std::to_string(c.port));
    if (before == "<missing>") before.clear();
    ASSERT_TRUE(Print(c.device, bytes)) << c.device;
    EXPECT_EQ(d.Read("port" + std::to_string(c.port)), before + bytes) << c.device;
  }
  EXPECT_FALSE(d.Exists("drive/lpt4.txt"));
}

TEST_F(DosPrinter, HostFileCollectsEveryOpen) {
  ASSERT_TRUE(Print("LPT1", "first\f"));
  ASSERT_TRUE(Print("LPT1", "second\f"));
  EXPECT_EQ(d.Read("port1"), "first\fsecond\f");
}

TEST_F(DosPrinter, PortsWithoutTarget) {
  // An absolute path or a file: target is needed; a relative path, an unset variable and a file in
  // a missing directory each give no printer.
  setenv("DOS_LPT2", "relative/path", 1);
  unsetenv("DOS_LPT3");
  setenv("DOS_LPT4", ("file:" + (d / "no/such/dir/out")).c_str(), 1);
  EXPECT_EQ(Dos_Open_Printer("LPT2"), nullptr);
  EXPECT_EQ(Dos_Open_Printer("LPT3"), nullptr);
  EXPECT_EQ(Dos_Open_Printer("LPT4"), nullptr);
  EXPECT_EQ(Dos_Open_Printer("COM1"), nullptr);
  EXPECT_EQ(Dos_Open_Printer(""), nullptr);
}

TEST_F(DosPrinter, DeviceMustNotBeARegularFile) {
  d.File("plain", "kept");
  // Without the file: prefix the value names a device, so a regular file there is refused at open
  // and keeps its content, while /dev/null is accepted.
  setenv("DOS_LPT2", (d / "plain").c_str(), 1);
  EXPECT_EQ(Dos_Open_Printer("LPT2"), nullptr);
  setenv("DOS_LPT2", "/dev/null", 1);
  EXPECT_TRUE(Print("LPT2", "gone"));
  EXPECT_EQ(d.Read("plain"), "kept");
}

TEST_F(DosPrinter, NulTakesEverything) {
  EXPECT_TRUE(Print("NUL", "nothing"));
  EXPECT_TRUE(Print("D:\\NUL.PRN", "nothing"));
}

TEST_F(DosPrinter, FileReplacedOnlyWhenComplete) {
  d.File("drive/out.prn", "the earlier print");
  std::unique_ptr<Dos_Printer_Out> out = Dos_Open_Printer("D:\\OUT.PRN");
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->Write("new ", 4));
  // Flushing does not publish anything: readers see the earlier file until Close puts the finished
  // one in its place.
  ASSERT_TRUE(out->Flush());
  EXPECT_EQ(d.Read("drive/out.prn"), "the earlier print");
  ASSERT_TRUE(out->Write("print", 5));
  ASSERT_TRUE(out->Close());
  EXPECT_EQ(d.Read("drive/out.prn"), "new print");
  // The listing also proves that no temporary file stays behind.
  EXPECT_EQ(d.Names("drive"), std::vector<std::string>{"out.prn"});
}

TEST_F(DosPrinter, FileRefusals) {
  d.File("drive/ro.prn", "read-only");
  ASSERT_EQ(Dos_SetAttr("D:\\RO.PRN", kDosAttrReadOnly), 0);
  EXPECT_EQ(Dos_Open_Printer("D:\\RO.PRN"), nullptr);
  EXPECT_EQ(Dos_Open_Printer("D:\\NODIR\\OUT.PRN"), nullptr);
  d.Dir("drive/subdir");
  EXPECT_EQ(Dos_Open_Printer("D:\\SUBDIR"), nullptr);
  EXPECT_EQ(Dos_Open_Printer("X:\\OUT.PRN"), nullptr);
  // A link on the drive is never followed out of it.
  d.File("outside", "not the drive's");
  ASSERT_EQ(symlink((d / "outside").c_str(), (d / "drive/link.prn").c_str()), 0);
  // Goes through the whole print instead of just the open, so the refusal may come at any step as
  // long as the linked file is untouched.
  EXPECT_FALSE(Print("D:\\LINK.PRN", "through the link"));
  EXPECT_EQ(d.Read("outside"), "not the drive's");
  EXPECT_EQ(d.Read("drive/ro.prn"), "read-only");
}

TEST_F(DosPrinter, WriteFaultKeepsTheEarlierFile) {
  d.File("drive/out.prn", "the earlier print");
  // The earlier file has to survive each round, since the next round starts from it. The faults
  // strike the first write, the first fsync and the first rename.
  for (Dos_Call kind : {Dos_Call::kWrite, Dos_Call::kFsync, Dos_Call::kRename}) {
    std::unique_ptr<Dos_Printer_Out> out = Dos_Open_Printer("D:\\OUT.PRN");
    ASSERT_NE(out, nullptr);
    Dos_InjectFault(kind, 1, kind == Dos_Call::kWrite ? ENOSPC : EIO);
    std::string big(10000, 'x');
    bool ok = out->Write(big.data(), big.size());
    // Close comes first in the expression so that it runs even after a failed Write; with the
    // operands swapped it would be skipped.
    ok = out->Close() && ok;
    EXPECT_FALSE(ok) << static_cast<int>(kind);
    // Without this check a round would prove nothing if the printer never made the call meant to
    // fail.
    EXPECT_TRUE(Dos_FaultFired()) << static_cast<int>(kind);
    Dos_ClearFaults();
    EXPECT_EQ(d.Read("drive/out.prn"), "the earlier print");
    EXPECT_EQ(d.Names("drive"), std::vector<std::string>{"out.prn"});
  }
}

// A signal handler may portably store only to an object of this type, and volatile makes the loop
// read it afresh.
volatile sig_atomic_t g_break = 0;

TEST_F(DosPrinter, BreakKeepsThePrintSoFar) {
  struct sigaction on_break = {}, before = {};
  on_break.sa_handler = [](int) { g_break = 1; };
  ASSERT_EQ(sigaction(SIGINT, &on_break, &before), 0);
  d.File("drive/out.prn", "the earlier print");
  std::string sent;
  {
    std::unique_ptr<Dos_Printer_Out> out = Dos_Open_Printer("D:\\OUT.PRN");
    ASSERT_NE(out, nullptr);
    for (int line = 0; line < 1000 && !g_break; ++line) {
      std::string text = "line " + std::to_string(line) + "\r\n";
      ASSERT_TRUE(out->Write(text.data(), text.size()));
      sent += text;
      if (line == 40) raise(SIGINT);
    }
    // A break ends the print early but in an orderly way: closing still replaces the earlier file,
    // now with those lines.
    EXPECT_TRUE(out->Close());
  }
  // The previous handling of SIGINT is put back so that later tests can be interrupted as usual.
  sigaction(SIGINT, &before, nullptr);
  EXPECT_EQ(d.Read("drive/out.prn"), sent);
  EXPECT_EQ(d.Names("drive"), std::vector<std::string>{"out.prn"});
}

TEST_F(DosPrinter, KilledWhilePrintingKeepsTheEarlierFile) {
  d.File("drive/out.prn", "the earlier print");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::unique_ptr<Dos_Printer_Out> out = Dos_Open_Printer("D:\\OUT.PRN");
    std::string page(100000, 'p');
    // SIGKILL cannot be caught and runs no destructors, so nothing in the child can tidy up. It is
    // raised only after the page was written and flushed, when unfinished output exists.
    if (out && out->Write(page.data(), page.size()) && out->Flush()) raise(SIGKILL);
    // Reached only if printing failed; the normal exit then fails the WIFSIGNALED check in the
    // parent. _exit also keeps the child from running the test program's exit handlers.
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(d.Read("drive/out.prn"), "the earlier print");
  EXPECT_EQ(d.Names("drive"), std::vector<std::string>{"out.prn"});
}

}  // namespace
