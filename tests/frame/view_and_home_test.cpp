// Set Home Path and View Directory walked with keys on a temporary drive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "frame/settings.h"
#include "platform/bios/console.h"
#include "platform/dos/dos_path.h"
#include "tests/frame/program_run.h"
#include "tests/support/container_fixture.h"
#include "tests/support/key_bytes.h"
#include "tests/support/screen_text.h"
#include "tree/dir_tree.h"
#include "tree/tree_paths.h"

namespace {

void QuitByKeys(HeadlessTerminal& t) {
  t.type(kEsc);
  t.type(kEnter);
}

// SUB~1 renamed PUBLIC without the password: its entry is at offset 83, and
// XChaCha20 lets anyone turn known plain bytes into others.
void Rename_Sub(std::string* bytes) {
  const char was[] = "SUB~1", now[] = "PUBLI";
  for (int i = 0; i < 5; ++i) (*bytes)[83 + i] ^= static_cast<char>(was[i] ^ now[i]);
  (*bytes)[83 + 5] ^= 'C';  // over the name's NUL
}
// One bit of a content byte (A.TXT's), of the name table, of the check value.
void Flip_Content(std::string* bytes) {
  (*bytes)[76 + 2] ^= 1;
}
void Flip_Names(std::string* bytes) {
  (*bytes)[257 + 6] ^= 1;
}
void Flip_Check(std::string* bytes) {
  bytes->back() ^= 1;
}

TEST(SetHomePath, ChosenDirectoryBecomesTheHome) {
  ProgramRun run;
  mkdir((run.drive_c() + "/alpha").c_str(), 0755);
  mkdir((run.drive_c() + "/beta").c_str(), 0755);
  auto& t = run.term();
  bool tree_seen = false;
  std::string home_after;
  t.type("m", kAfterSplashMs);
  t.type(kEnter);  // Manage Files
  t.type(kEnter);  // Set Defaults
  t.type(kEnter);  // Set Home Path: the drive menu
  t.type(kEnter);  // drive C:
  t.when_idle([&] {
    tree_seen = Screen_Find("SET HOME DIR", nullptr, nullptr) &&
                Screen_Find("ALPHA", nullptr, nullptr) && Screen_Find("BETA", nullptr, nullptr);
    EXPECT_TRUE(tree_seen) << Screen_Dump();
  });
  t.type(kDown);
  t.type(kEnter);
  t.when_idle([&] {
    home_after = Home_Path;
    EXPECT_TRUE(Screen_Find(" Set Home Path   ", nullptr, nullptr)) << "back in Set Defaults";
  });
  t.type(kEsc);
  t.type(kEsc);
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(tree_seen);
  EXPECT_EQ(home_after, "C:\\ALPHA");
  char cwd[kPathSize];
  EXPECT_STREQ(DT_GetCwd(cwd), "C:\\ALPHA") << "the program ends in the home directory";
}

TEST(ViewDirectory, ShowsTheTreeStoredInAContainerAfterItsPassword) {
  ProgramRun run;
  Put_Reference_Container(run.drive_c() + "/secure.clf");
  auto& t = run.term();
  bool list_seen = false, tree_seen = false;
  t.type("v", kAfterSplashMs);
  t.type(kEnter);
  t.type(kDown);
  t.type(kEnter);  // View Directory: screen 19 and the drive menu
  t.type(kEnter);  // drive C:
  t.type(kEnter);  // its root directory
  t.when_idle([&] {
    list_seen = Screen_Find("SECURE.CLF", nullptr, nullptr);
    EXPECT_TRUE(list_seen) << Screen_Dump();
  });
  t.type(kRight);
  t.type(kEnter);  // the container
  t.when_idle([&] {
    EXPECT_TRUE(Screen_Find("Enter Password to Read CLF", nullptr, nullptr)) << Screen_Dump();
  });
  t.type("Open Sesa");
  t.type("me\r");
  t.when_idle([&] {
    tree_seen = Screen_Find(" View Cofferlok-File Directory", nullptr, nullptr) &&
                Screen_Find("TOP", nullptr, nullptr) && Screen_Find("SUB~1", nullptr, nullptr);
    EXPECT_TRUE(tree_seen) << Screen_Dump();
  });
  t.type(kEsc);  // leaves the container's tree: the next choice
  t.type(kEsc);  // leaves the drive menu
  t.when_idle([&] { EXPECT_TRUE(Screen_Find(" View Directory ", nullptr, nullptr)); });
  t.type(kEsc);
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(list_seen);
  EXPECT_TRUE(tree_seen);
}

// A container that cannot be opened: its console lines stay on the screen
// over the next choice until a key is pressed, in View File and in View
// Directory alike.
TEST(ViewFile, AContainerThatCannotBeOpenedIsReportedOnTheScreenUntilAKey) {
  struct Case {
    const char* item;  // keys from the VIEW pull-down to the item
    const char* file;
    std::string bytes;
    const char* second_line;
    const char* after;  // what is on screen while the message is
  } cases[] = {
      {kEnter, "EMPTY.CLF", "", "Not a Cofferlok file: too short.", "Select a Drive"},
      {kEnter, "FOREIGN.CLF", std::string(64, 'x'), "Not a Cofferlok file of a known format.",
       "Select a Drive"},
      // View Directory goes back to the pull-down.
      {kDown, "FOREIGN.CLF", std::string(64, 'x'), "Not a Cofferlok file of a known format.",
       " View Directory "},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    std::ofstream(run.drive_c() + "/" + c.file, std::ios::binary) << c.bytes;
    auto& t = run.term();
    std::string first = std::string("Error Opening: C:\\") + c.file;
    bool seen = false, gone = false;
    t.type("v", kAfterSplashMs);
    t.type(kEnter);
    if (std::string(c.item) == kDown) t.type(kDown);
    t.type(kEnter);  // the item: the drive menu
    t.type(kEnter);  // drive C:
    t.type(kEnter);  // its root: the file list
    t.type(kRight);
    t.type(kEnter);  // the container
    t.when_idle([&] {
      int row = -1, col = -1;
      seen = Screen_Find(first, &row, &col) && Screen_Find(c.second_line, nullptr, nullptr) &&
             Screen_Find(c.after, nullptr, nullptr);
      EXPECT_TRUE(seen) << c.file << "\n" << Screen_Dump();
    });
    t.type(kEsc);  // a key: the next redraw may cover the message
    t.when_idle([&] {
      gone = !Screen_Find(first, nullptr, nullptr);
      EXPECT_TRUE(gone) << Screen_Dump();
    });
    if (std::string(c.item) == kEnter) t.type(kEsc);  // the pull-down
    QuitByKeys(t);
    EXPECT_EQ(run.run(), 0) << c.file;
    EXPECT_TRUE(seen && gone) << c.file;
    EXPECT_TRUE(t.script_done()) << c.file;
  }
}

TEST(ViewContainer, AChangedContainerShowsALineAndNothingOfIt) {
  struct Operation {
    const char* what;
    int downs;  // View File is the first item of the View menu
  };
  struct Edit {
    const char* what;
    void (*edit)(std::string*);
  };
  const Edit edits[] = {{"SUB~1 renamed", Rename_Sub},
                        {"content", Flip_Content},
                        {"name table", Flip_Names},
                        {"check value", Flip_Check}};
  for (const Edit& e : edits)
    for (const Operation& c : {Operation{"View File", 0}, Operation{"View Directory", 1}}) {
      SCOPED_TRACE(std::string(c.what) + ", " + e.what);
      ProgramRun run;
      Put_Reference_Container(run.drive_c() + "/secure.clf", e.edit);
      auto& t = run.term();
      bool asked = false, shown = true;
      t.type("v", kAfterSplashMs);
      t.type(kEnter);
      for (int i = 0; i < c.downs; ++i) t.type(kDown);
      t.type(kEnter);  // the drive menu
      t.type(kEnter);  // drive C:
      t.type(kEnter);  // its root directory
      t.type(kRight);
      t.type(kEnter);  // the container
      t.when_idle([&] { asked = Screen_Find("Enter Password to Read CLF", nullptr, nullptr); });
      t.type("Open Sesame\r");
      t.when_idle([&] {
        shown = Screen_Find("PUBLIC", nullptr, nullptr) || Screen_Find("SUB~1", nullptr, nullptr) ||
                Screen_Find("TOP", nullptr, nullptr) ||
                Screen_Find("Cofferlok-File Directory", nullptr, nullptr) ||
                Screen_Find("Select File in Cofferlok", nullptr, nullptr);
        EXPECT_FALSE(shown) << Screen_Dump();
      });
      if (c.downs == 0) t.type(kEsc);  // View File offers the drive menu again
      t.type(kEsc);
      QuitByKeys(t);
      EXPECT_EQ(run.run(), 0);
      EXPECT_TRUE(asked);
      EXPECT_FALSE(shown);
      EXPECT_NE(Con_Transcript().find("Error Opening: C:\\SECURE.CLF\nChanged or damaged since it "
                                      "was protected: nothing of it is used.\n"),
                std::string::npos)
          << Con_Transcript();
    }
}

TEST(ViewContainer, APathTooLongForDosIsNotOpened) {
  // C:\, one 11-character and 18 12-character names: 248 characters. The
  // container's path has 261, and cut to a path's 259 it would name the
  // decoy LONGNAME.C beside it.
  ProgramRun run;
  std::string host = run.drive_c() + "/dir1abc.cde";
  mkdir(host.c_str(), 0755);
  for (int i = 0; i < 18; ++i) {
    host += "/dir" + std::to_string(10 + i) + "abc.cde";
    mkdir(host.c_str(), 0755);
  }
  Put_Reference_Container(host + "/longname.clf");
  Put_Reference_Container(host + "/longname.c");
  auto& t = run.term();
  bool listed = false, asked = true;
  t.type("v", kAfterSplashMs);
  t.type(kEnter);
  t.type(kEnter);  // View File: the drive menu
  t.type(kEnter);  // drive C:
  t.type(kEnd);    // the deepest directory
  t.type(kEnter);
  t.when_idle([&] { listed = Screen_Find("LONGNAME.CLF", nullptr, nullptr); });
  t.type(kRight);
  t.type(kEnter);
  t.when_idle([&] { asked = Screen_Find("Enter Password to Read CLF", nullptr, nullptr); });
  t.type(kEsc);
  t.type(kEsc);
  QuitByKeys(t);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(listed);
  EXPECT_FALSE(asked) << "a cut path could name another file";
  EXPECT_NE(Con_Transcript().find("Error Opening: C:\\DIR1ABC.CDE\\"), std::string::npos)
      << Con_Transcript();
}

}  // namespace
