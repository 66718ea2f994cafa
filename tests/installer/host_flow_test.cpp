// The whole installation on the headless terminal with the real unpacking
// (archives made with jlha) and the real AUTOEXEC.BAT edit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "lzh_fixture.h"
#include "tests/installer/installer_run.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"

namespace {

// Binary mode keeps \r\n and archive bytes unchanged. The temporary stream closes at the end of
// the statement, so the file is complete before the installer reads it.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a text
// mismatch.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every member of a disk unpacked under the target, in lower case.
void Expect_Unpacked(const std::string& dir, int disk) {
  for (const Lzh_Member_Text& m : KorvaFiles(disk)) {
    std::string name = m.name;
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(Read(dir + "/" + name), m.text) << m.name;
  }
}

TEST(InstallerHostFlow, OneDiskIntoCWithAutoexecEdited) {
  InstallerRun run;
  run.host_services = true;
  Write(run.drive_a + "/KORVA.LZH", KorvaLzh(2));
  Write(run.drive_a + "/LHARC.EXE", "MZ");
  Write(run.drive_c + "/AUTOEXEC.BAT", "PATH C:\\DOS\r\nset quillan=c:\\old\r\n");
  run.term().type(std::string(kEnter) + kEnter + kEnter + kEnter);
  run.term().when_idle(
      [] { EXPECT_EQ(Msg_Text(), "Please remove your installation disk from drive A"); });
  run.term().type(" ");
  // The closing pause runs out (the hang-up at the end of the script is a
  // break, which leaves the restart out).
  run.term().when_idle([] {}, 5000);
  run.allow_unfinished_script();
  EXPECT_EQ(run.run(), 0);
  Expect_Unpacked(run.drive_c + "/korva", 0);
  EXPECT_EQ(Read(run.drive_c + "/AUTOEXEC.BAT"),
            "PATH C:\\DOS;C:\\KORVA\r\nset quillan=c:\\korva\r\n");
  EXPECT_TRUE(run.restart);
}

TEST(InstallerHostFlow, TwoDisksSwappedWhenAsked) {
  InstallerRun run;
  run.host_services = true;
  Write(run.drive_a + "/KORVA1.LZH", KorvaLzh(1, 1));
  Write(run.drive_a + "/LHARC.EXE", "MZ");
  run.term().type(std::string(kEnter) + kEnter);
  // The disks are swapped while the installer waits for a key, after the first archive has been
  // unpacked and before the second is looked for. The part already unpacked is checked first.
  run.term().when_idle([&] {
    EXPECT_EQ(Msg_Text(), "Please insert Distribution Disk #2 into the source drive");
    Expect_Unpacked(run.drive_c + "/korva", 1);
    std::filesystem::remove(run.drive_a + "/KORVA1.LZH");
    Write(run.drive_a + "/KORVA2.LZH", KorvaLzh(1, 2));
  });
  run.term().type(" ");
  run.term().when_idle(
      [] { EXPECT_EQ(Screen_Text(18, 8, 43), "Is it OK to edit your AUTOEXEC.BAT file?  Y"); });
  run.term().type(kEsc);
  EXPECT_EQ(run.run(), 0);
  Expect_Unpacked(run.drive_c + "/korva", 2);
  EXPECT_EQ(run.unpacked.size(), 2u);
  // Leaving at the question must not create the file.
  EXPECT_FALSE(std::filesystem::exists(run.drive_c + "/AUTOEXEC.BAT"));
}

// KORVA.LZH is there but LHARC.EXE is not. That counts as a missing source file, so the run ends
// with 1 before an edit.
TEST(InstallerHostFlow, MissingArchiverEndsWithOne) {
  InstallerRun run;
  run.host_services = true;
  Write(run.drive_a + "/KORVA.LZH", KorvaLzh(2));
  run.term().type(std::string(kEnter) + kEnter);
  run.term().when_idle([] {
    EXPECT_EQ(Msg_Text(), "Check that the source files are on the source drive and repeat");
    EXPECT_EQ(Popup_Text(), "Press any key to return to DOS");
  });
  run.term().type(" ");
  EXPECT_EQ(run.run(), 1);
  EXPECT_TRUE(run.edited.empty());
}

}  // namespace
