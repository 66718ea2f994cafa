// View File walked with keys: a container chosen on drive C:, its password,
// a stored text file, and the viewer's window and commands on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "container/container_buffers.h"
#include "kit/keyboard.h"
#include "platform/bios/console.h"
#include "platform/secret/secret_buffer.h"
#include "tests/frame/program_run.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"
#include "tests/tree/file_list_stored.h"
#include "ui/display.h"

namespace {

// Writes a container of kind with top (password "secret") to a host path.
void Put_Container(const std::string& path, uint8_t kind, StoredDir top, CFS_Format format) {
  FILE* f = Stored_Bytes(kind, top, format);
  std::string bytes;
  std::rewind(f);
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
  std::fclose(f);
  std::ofstream(path, std::ios::binary) << bytes;
  // The program allocates its own buffers.
  Secret_Free(CFS_Pass_Buffer);
  Secret_Free(Pass_Block_Buffer);
  CFS_Pass_Buffer = Pass_Block_Buffer = nullptr;
  CFS_Forget_Container();
}

// From the bar to the password of C:\NAME.CLF.
void To_Password(HeadlessTerminal& t) {
  t.type("v", kAfterSplashMs);
  t.type(kEnter);
  t.type(kEnter);  // View File: the drive menu
  t.type(kEnter);  // drive C:
  t.type(kEnter);  // its root directory
  t.type(kRight);
  t.type(kEnter);  // the container
}

// Lines wider than the view: "line NNNN", dots to column 58, "right NNNN".
std::string Wide(int lines) {
  std::string text;
  char tail[24];
  for (int i = 0; i < lines; ++i) {
    std::snprintf(tail, sizeof tail, "%04d", i);
    std::string line = std::string("line ") + tail;
    line.resize(58, '.');
    text += line + "right " + tail + "\r\n";
  }
  return text;
}

std::string Row(int row) {
  return Screen_Text(row, 3, 74);
}

std::string Padded(const std::string& text) {
  std::string row = text;
  row.resize(74, ' ');
  return row;
}

size_t Bells() {
  std::string said = Con_Transcript();
  return static_cast<size_t>(std::count(said.begin(), said.end(), '\a'));
}

void Quit(HeadlessTerminal& t) {
  t.type(kEsc);  // the drive menu
  t.type(kEsc);  // the pull-down
  t.type(kEsc);
  t.type(kEnter);
}

class ViewFileWindow : public ::testing::TestWithParam<CFS_Format> {};

// The window under screen 15 with the file's path, screen 16's key line, and
// every command with the lines it brings and the bells it rings.
TEST_P(ViewFileWindow, CommandsMoveThroughTheStoredFile) {
  ProgramRun run;
  Put_Container(run.drive_c() + "/box.clf", CFS_KIND_TREE,
                StoredDir{"TOP", {{"NOTES.TXT", Wide(100)}}, {}}, GetParam());
  auto& t = run.term();
  To_Password(t);
  t.type("secret\r");
  t.type(kEnter);  // TOP: its file list
  t.type(kEnter);  // NOTES.TXT
  bool opened = false;
  t.when_idle([&] {
    opened = Screen_Text(5, 4, 28) == "Viewing File: TOP\\NOTES.TXT ";
    EXPECT_TRUE(opened) << Screen_Dump();
    EXPECT_EQ(Row(7), Padded(Wide(1).substr(0, 68)));
    EXPECT_EQ(Row(21).substr(0, 9), "line 0014");
    EXPECT_TRUE(Screen_AttrIs(7, 3, 74, static_cast<uint8_t>(Attr_Table[24])));
    EXPECT_NE(Screen_Text(24).find("Esc Close"), std::string::npos);
    EXPECT_EQ(Bells(), 0U);
  });
  struct Step {
    const char* key;
    const char* row7;  // the first line shown, from its first column
    const char* row21;
    size_t bells;  // rung so far
  } steps[] = {
      {kEnd, "line 0090", "", 0},
      {kEnd, "line 0090", "", 1},
      {kPgUp, "line 0075", "line 0089", 1},
      {kRight, "right 0075", "right 0089", 1},
      {kRight, "right 0075", "right 0089", 2},
      {kLeft, "line 0075", "line 0089", 2},
      {kDown, "line 0076", "line 0090", 2},
      {kUp, "line 0075", "line 0089", 2},
      {kPgDn, "line 0090", "", 2},
      {kPgDn, "line 0090", "", 3},
      {kHome, "line 0000", "line 0014", 3},
      {kHome, "line 0000", "line 0014", 4},
      {kUp, "line 0000", "line 0014", 5},
      {kPgUp, "line 0000", "line 0014", 6},
  };
  for (const Step& s : steps) {
    t.type(s.key);
    // After a moment: an End scan looks at the keyboard, which counts as idle.
    t.when_idle(
        [&] {
          SCOPED_TRACE(testing::Message() << "after " << s.row7 << ", bells " << s.bells);
          EXPECT_EQ(Row(7).substr(0, std::strlen(s.row7)), s.row7) << Screen_Dump();
          EXPECT_EQ(Row(21).substr(0, std::strlen(s.row21)), s.row21);
          if (!*s.row21) {
            EXPECT_EQ(Row(17), Padded("")) << "rows after the file's end";
          }
          EXPECT_EQ(Bells(), s.bells);
        },
        1);
  }
  t.type(kF1);
  t.when_idle(
      [&] { EXPECT_TRUE(Screen_Find("The File Viewer", nullptr, nullptr)) << Screen_Dump(); });
  t.type(kEsc);  // the help
  t.when_idle([&] { EXPECT_EQ(Row(7).substr(0, 9), "line 0000") << Screen_Dump(); });
  t.type(kEsc);  // the viewer: back to the choice of a container
  t.when_idle([&] {
    EXPECT_FALSE(Screen_Find("Viewing File", nullptr, nullptr)) << Screen_Dump();
    EXPECT_TRUE(Screen_Find("Select a Drive", nullptr, nullptr));
  });
  Quit(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(opened);
}

// Esc while End scans: the scan stops with the first page still shown, and
// the viewer closes at the next key, whatever it is.
TEST_P(ViewFileWindow, EscDuringTheEndScanStopsItAndTheNextKeyCloses) {
  ProgramRun run;
  Put_Container(run.drive_c() + "/box.clf", CFS_KIND_FILE,
                StoredDir{"", {{"LONG.TXT", Stored_Numbered_Text(3000)}}, {}}, GetParam());
  auto& t = run.term();
  To_Password(t);
  t.type("secret\r");
  bool stopped = false;
  // Queued together, as a user types them: End, then Esc while it runs.
  t.when_idle([] {
    KB_Stuff(1, 0x00, 0x4F);
    KB_Stuff(1, 0x1B, 0x01);
  });
  t.when_idle([&] {
    stopped = Row(7).substr(0, 9) == "line 0000" && Screen_Find("Viewing File", nullptr, nullptr);
    EXPECT_TRUE(stopped) << Screen_Dump();
  });
  t.type(kDown);
  t.when_idle([&] {
    EXPECT_FALSE(Screen_Find("Viewing File", nullptr, nullptr)) << Screen_Dump();
    EXPECT_FALSE(Screen_Find("line 0001", nullptr, nullptr));
  });
  Quit(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(stopped);
}

// An empty file shows an empty view; every movement rings.
TEST_P(ViewFileWindow, AnEmptyFileShowsNothingAndEveryMoveRings) {
  ProgramRun run;
  Put_Container(run.drive_c() + "/box.clf", CFS_KIND_FILE, StoredDir{"", {{"EMPTY.TXT", ""}}, {}},
                GetParam());
  auto& t = run.term();
  To_Password(t);
  t.type("secret\r");
  for (const char* key : {kUp, kDown, kPgUp, kPgDn, kHome, kEnd}) t.type(key);
  t.when_idle([&] {
    EXPECT_TRUE(Screen_Find("Viewing File: EMPTY.TXT", nullptr, nullptr)) << Screen_Dump();
    for (int row = 7; row <= 21; ++row) EXPECT_EQ(Row(row), Padded("")) << row;
    EXPECT_EQ(Bells(), 6U);
  });
  t.type(kEsc);
  Quit(t);
  EXPECT_EQ(run.run(), 0);
}

// A large secure container is checked whole before anything of it shows,
// under a notice of the check's progress; Esc there goes back to the
// choice of a container with nothing of it shown.
TEST(ViewFileCheck, ALargeContainerShowsTheCheckWhichEscStops) {
  std::string text(40 << 20, 'x');
  for (size_t i = 99; i < text.size(); i += 100) text[i] = '\n';
  for (bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "Esc" : "to the end");
    ProgramRun run;
    Put_Container(run.drive_c() + "/big.clf", CFS_KIND_FILE, StoredDir{"", {{"BIG.TXT", text}}, {}},
                  CFS_FORMAT_SECURE);
    auto& t = run.term();
    To_Password(t);
    t.type("secret\r");
    bool notice = false, viewed = true;
    // The check looks at the keyboard after each read: a moment of idling.
    t.when_idle([&] {
      notice = Screen_Find("Checking the Container", nullptr, nullptr) &&
               Screen_Find("MB", nullptr, nullptr);
      EXPECT_TRUE(notice) << Screen_Dump();
      if (stop) KB_Stuff(1, 0x1B, 0x01);
    });
    t.when_idle(
        [&] {
          viewed = Screen_Find("Viewing File: BIG.TXT", nullptr, nullptr);
          EXPECT_EQ(viewed, !stop) << Screen_Dump();
          EXPECT_FALSE(Screen_Find("Checking the Container", nullptr, nullptr)) << Screen_Dump();
          EXPECT_EQ(Screen_Find("Select a Drive", nullptr, nullptr), stop);
          EXPECT_EQ(Screen_Find("xxxxxxxxxx", nullptr, nullptr), !stop);
        },
        1);
    if (!stop) t.type(kEsc);
    Quit(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(notice);
    EXPECT_EQ(viewed, !stop);
    EXPECT_EQ(Con_Transcript().find("Error Opening"), std::string::npos) << Con_Transcript();
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ViewFileWindow,
                         ::testing::Values(CFS_FORMAT_LEGACY, CFS_FORMAT_SECURE),
                         [](const auto& format) {
                           return format.param == CFS_FORMAT_LEGACY ? "Legacy" : "Secure";
                         });

}  // namespace
