// cofferlok view, run in-process on the headless terminal: the password from
// its file or the panel, the stored file in the viewer, and the failures
// that end it before anything is shown.
#include "cofferlok/cli_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "container/container_buffers.h"
#include "frame/startup.h"
#include "kit/keyboard.h"
#include "kit/machine.h"
#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_stream.h"
#include "platform/secret/secret_buffer.h"
#include "platform/term/headless_terminal.h"
#include "platform/term/program_exit.h"
#include "temp_drive.h"
#include "tests/support/build_dir.h"
#include "tests/support/container_fixture.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"
#include "tests/tree/file_list_stored.h"

namespace {

// A key step that puts Esc into the keyboard queue at the next idle moment.
const std::string kStuffEsc = "<esc>";

struct View_Run {
  int status = -1;
  std::string err;
  bool shown = false;  // the viewer's window with the file's first line
};

// cofferlok view with args on drive C: (the folder c); keys typed once the
// program waits, the viewer's screen checked when it shows.
View_Run Run_View(const TempDir& c, const std::vector<std::string>& args,
                  const std::vector<std::string>& keys, const char* first_line) {
  HeadlessTerminal term(25, 80, true);
  View_Run result;
  for (const std::string& k : keys) {
    term.when_idle([&] {
      if (Screen_Find("Viewing File: TOP\\A.TXT", nullptr, nullptr))
        result.shown = Screen_Text(7, 3, 5) == first_line;
      // Straight into the queue: a lone Esc waits for the clock, which a
      // check that only looks at the keyboard never moves.
      if (k == kStuffEsc) KB_Stuff(1, 0x1B, 0x01);
    });
    if (k != kStuffEsc) term.type(k);
  }
  Cli_Command command;
  std::string error;
  EXPECT_EQ(Cli_Parse(args, &command, &error), kExitDone) << error;
  Machine_Reset();
  Cofferlok_ResetForTest();
  Bios_Attach(&term);
  std::string message;
  EXPECT_EQ(Dos_InitFrom(("C=" + c.path()).c_str(), SUITE_BUILD_DIR, c.path(), &message), 0)
      << message;
  std::string prog;
  EXPECT_TRUE(Dos_FromHostPath(Build_File("cofferlok"), &prog));
  Cli_Viewer viewer(command);
  EXPECT_TRUE(viewer.Resolve(&error)) << error;
  try {
    result.status = Cofferlok_Main(prog.c_str(), [&viewer] { return viewer.Run(); });
  } catch (const ProgramExit& e) {
    result.status = e.code;
  }
  result.err = Err_Pending();
  Bios_Stop();
  Cofferlok_ResetForTest();
  Bios_Attach(nullptr);
  return result;
}

class CliView : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(c.path() + "/ref.clf", std::ios::binary)
        << Container_Fixture("reference_secure_poly1305.hex");
    std::ofstream(c.path() + "/pw") << "Open Sesame\n";
    std::ofstream(c.path() + "/bad") << "Open Barley\n";
  }
  TempDir c;
};

TEST_F(CliView, ShowsTheStoredFileWithThePasswordFromAFileOrThePanel) {
  const std::string box = c.path() + "/ref.clf";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> keys;
  } cases[] = {
      {"file", {"view", "--password-file", c.path() + "/pw", box, "Top/a.txt"}, {kEsc}},
      {"panel", {"view", box, "top\\A.TXT"}, {"Open Sesame\r", kEsc}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    View_Run r = Run_View(c, k.args, k.keys, "hello");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.shown);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(CliView, FailuresEndItWithALineOnStandardError) {
  const std::string box = c.path() + "/ref.clf";
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> keys;
    std::string says;
  } cases[] = {
      {{"view", "--password-file", c.path() + "/bad", box, "Top/a.txt"},
       {},
       "cofferlok: " + box + ": wrong password\n"},
      {{"view", "--password-file", c.path() + "/pw", box, "Top/none.txt"},
       {},
       "cofferlok: " + box + " holds no file Top/none.txt (cofferlok list shows its paths)\n"},
      {{"view", "--password-file", c.path() + "/pw", box, "Top"},
       {},
       "cofferlok: Top is a stored directory, not a file\n"},
      {{"view", box, "Top/a.txt"}, {kEsc}, ""},  // the panel left
      // (a key is left to type: a headless terminal whose script is done
      // reports the end of its input, a break)
      {{"view", "--password-file", "/dev/zero", box, "Top/a.txt"},
       {"x"},
       "cofferlok: /dev/zero has no line end in its first 1024 bytes: no password read from "
       "it\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.says);
    View_Run r = Run_View(c, k.args, k.keys, "hello");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.shown);
    EXPECT_EQ(r.err, k.says);
  }
}

// A large container shows the check's notice; Esc there ends it before
// anything of the container is shown.
TEST_F(CliView, EscAtTheCheckOfALargeContainerEndsWith130) {
  StoredDir top{"", {{"BIG.TXT", std::string(40 << 20, 'x')}}, {}};
  FILE* f = Stored_Bytes(CFS_KIND_FILE, top);
  {
    std::ofstream out(c.path() + "/big.clf", std::ios::binary);
    std::rewind(f);
    char chunk[1 << 16];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) out.write(chunk, n);
  }
  std::fclose(f);
  Secret_Free(CFS_Pass_Buffer);
  Secret_Free(Pass_Block_Buffer);
  CFS_Pass_Buffer = Pass_Block_Buffer = nullptr;
  CFS_Forget_Container();
  std::ofstream(c.path() + "/secret") << "secret\n";
  const std::string box = c.path() + "/big.clf";
  View_Run r = Run_View(c, {"view", "--password-file", c.path() + "/secret", box, "BIG.TXT"},
                        {kStuffEsc}, "xxxxx");
  EXPECT_EQ(r.status, kExitInterrupted);
  EXPECT_EQ(r.err, "cofferlok: " + box + ": the check was stopped; nothing of it was shown\n");
}

}  // namespace
