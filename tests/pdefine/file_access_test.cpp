#include "pdefine/file_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_faults.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Names typed in the dialogue reach files through the drive table.
TEST(FileAccess, TypedNamesGoThroughTheDriveTable) {
  Temp_Folder folder("pdefine-files");
  fs::path root = folder.path();
  fs::create_directories(root / "cur");
  fs::create_directories(root / "other");
  std::string message;
  std::string drive_list = "C=" + (root / "cur").string() + ";D=" + (root / "other").string();
  ASSERT_EQ(0, Dos_InitFrom(drive_list.c_str(), (root / "cur").string(), (root / "cur").string(),
                            &message))
      << message;

  struct Case {
    std::string typed;
    fs::path host;
  } cases[] = {
      {"epson.pd", root / "cur" / "epson.pd"},
      {"D:laser.pd", root / "other" / "laser.pd"},
      {"D:\\dot.pd", root / "other" / "dot.pd"},
  };
  for (const Case& c : cases) {
    FILE* f = Pd_OpenFile(c.typed, "wb");
    ASSERT_NE(nullptr, f) << c.typed;
    std::fclose(f);
    EXPECT_TRUE(fs::exists(c.host)) << c.typed;
    f = Pd_OpenFile(c.typed, "rb");
    EXPECT_NE(nullptr, f) << c.typed;
    if (f) std::fclose(f);
  }
  EXPECT_EQ(nullptr, Pd_OpenFile("Q:none.pd", "rb"));  // no such drive
  EXPECT_EQ(nullptr, Pd_OpenFile("missing.pd", "rb"));
}

// Drives C: and D: in a folder of the test's own.
class TypedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    root_ = folder_.path();
    fs::create_directories(root_ / "cur");
    fs::create_directories(root_ / "other");
    std::string message;
    std::string drives = "C=" + (root_ / "cur").string() + ";D=" + (root_ / "other").string();
    ASSERT_EQ(0, Dos_InitFrom(drives.c_str(), (root_ / "cur").string(), (root_ / "cur").string(),
                              &message))
        << message;
  }
  void TearDown() override { Dos_ClearFaults(); }
  static void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Every name in a folder, sorted.
  static std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Writes the bytes as pdefine does: one write, then the close decides.
  static bool Write(const std::string& typed, const std::string& bytes) {
    FILE* f = Pd_OpenFile(typed, "wb");
    if (!f) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    written = std::fflush(f) == 0 && written;
    return std::fclose(f) == 0 && written;
  }
  Temp_Folder folder_{"pdefine-typed"};
  fs::path root_;
};

// A new file gets the name as it was typed; one already there under that
// name, under one DOS cannot tell from it, or under the alias typed is the
// file that is updated, and nothing else is made beside it.
TEST_F(TypedFiles, TheFileIsWrittenUnderTheNameAsTyped) {
  struct Case {
    const char* typed;
    std::vector<std::pair<std::string, std::string>> before;  // in cur/, name and content
    std::vector<std::string> after;
    const char* written;  // the name holding the new bytes
  } cases[] = {
      {"EPS.pd", {}, {"EPS.pd"}, "EPS.pd"},
      {"Laser.pd", {{"Laser.PD", "old"}}, {"Laser.pd"}, "Laser.pd"},
      {"EPS.pd", {{"EPS.pd", "old"}, {"epson.pd", "other"}}, {"EPS.pd", "epson.pd"}, "EPS.pd"},
      {"FX80PR~1.pd", {{"fx80 printer.pd", "old"}}, {"fx80 printer.pd"}, "fx80 printer.pd"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    for (const std::string& n : Names(root_ / "cur")) fs::remove(root_ / "cur" / n);
    for (const auto& [name, content] : k.before) Put(root_ / "cur" / name, content);
    ASSERT_TRUE(Write(k.typed, "definition"));
    EXPECT_EQ(Names(root_ / "cur"), k.after);
    EXPECT_EQ(Get(root_ / "cur" / k.written), "definition");
    if (k.before.size() > 1) {
      EXPECT_EQ(Get(root_ / "cur" / "epson.pd"), "other");
    }
  }
  ASSERT_TRUE(Write("D:\\Dot.pd", "on d"));
  EXPECT_EQ(Names(root_ / "other"), std::vector<std::string>{"Dot.pd"});
}

// What DOS would not open for writing is not replaced: a read-only file, a
// directory or a link of the name, a name that is no DOS name.
TEST_F(TypedFiles, WhatDosWouldNotWriteStaysAsItIs) {
  Put(root_ / "cur" / "LOCKED.pd", "locked");
  chmod((root_ / "cur" / "LOCKED.pd").c_str(), 0444);
  fs::create_directory(root_ / "cur" / "Folder.pd");
  Put(root_ / "target", "elsewhere");
  fs::create_symlink(root_ / "target", root_ / "cur" / "Link.pd");
  for (const char* typed : {"LOCKED.pd", "locked.pd", "Folder.pd", "Link.pd", "a b.pd"}) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(Pd_OpenFile(typed, "wb"), nullptr);
  }
  EXPECT_EQ(Get(root_ / "cur" / "LOCKED.pd"), "locked");
  EXPECT_EQ(Get(root_ / "target"), "elsewhere");
  EXPECT_EQ(Names(root_ / "cur"), (std::vector<std::string>{"Folder.pd", "LOCKED.pd", "Link.pd"}));
}

// Every write, fsync, rename and close of an update failed in turn: the
// old definition stays whole under its name and no part is left.
TEST_F(TypedFiles, AFailedWriteKeepsTheOldDefinition) {
  const std::string old(462, 'o'), fresh(462, 'n');
  for (Dos_Call kind :
       {Dos_Call::kOpen, Dos_Call::kWrite, Dos_Call::kFsync, Dos_Call::kRename, Dos_Call::kRead}) {
    Put(root_ / "cur" / "eps.pd", old);
    Dos_CountCalls();
    ASSERT_TRUE(Write("EPS.pd", fresh));
    long calls = Dos_Calls(kind);
    Dos_ClearFaults();
    ASSERT_EQ(Names(root_ / "cur"), std::vector<std::string>{"EPS.pd"});
    for (long nth = 1; nth <= calls; ++nth) {
      for (const std::string& n : Names(root_ / "cur")) fs::remove(root_ / "cur" / n);
      Put(root_ / "cur" / "eps.pd", old);
      Dos_InjectFault(kind, nth, kind == Dos_Call::kWrite ? ENOSPC : EIO);
      bool written = Write("EPS.pd", fresh);
      bool fired = Dos_FaultFired();
      Dos_ClearFaults();
      ASSERT_TRUE(fired) << static_cast<int>(kind) << " " << nth;
      EXPECT_FALSE(written) << static_cast<int>(kind) << " " << nth;
      EXPECT_EQ(Names(root_ / "cur"), std::vector<std::string>{"eps.pd"});
      EXPECT_EQ(Get(root_ / "cur" / "eps.pd"), old);
    }
  }
}

}  // namespace
