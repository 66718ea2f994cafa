/*
 * Exercises path handling of the DOS layer: resolving a path to its full form, walking it on disk,
 * changing directories and translating to and from host paths. The tests share a fixture that maps
 * two temporary trees to D: and E: and gives each drive its own current directory, against which
 * relative paths are resolved. That state belongs to the DOS layer, while the process's own
 * working directory stays put.
 */
#include <gtest/gtest.h>

#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_stream.h"
#include "temp_drive.h"

namespace {

class DosPaths : public ::testing::Test {
 protected:
  // The directories must exist before the drives are set up and entered. The host directory passed
  // to Dos_InitFrom makes D:\DOS\BIN current; the later Dos_ChDir sets the directory of E: without
  // making E: the current drive, so a bare file name still resolves on D:.
  void SetUp() override {
    d.Dir("dos");
    d.Dir("dos/bin");
    e.Dir("x");
    std::string msg;
    std::string drive_list = "D=" + d.path() + ";E=" + e.path();
    ASSERT_EQ(Dos_InitFrom(drive_list.c_str(), "", d / "dos/bin", &msg), 0) << msg;
    ASSERT_EQ(Dos_ChDir("E:\\X"), 0);
  }
  TempDir d, e;
};

// Resolution works on the text alone: D:\A\B succeeds though no such directory exists. E:..\Z
// climbs from E:\X to the root and gives E:\Z, while D:\.. would climb above the root and fails.
TEST_F(DosPaths, FullPathOfEveryForm) {
  struct Case {
    const char* in;
    int err;
    const char* full;
  } cases[] = {
      {"file.txt", 0, "D:\\DOS\\BIN\\FILE.TXT"},
      {"..\\A", 0, "D:\\DOS\\A"},
      {".\\A", 0, "D:\\DOS\\BIN\\A"},
      {"\\A\\B", 0, "D:\\A\\B"},
      {"D:", 0, "D:\\DOS\\BIN"},
      {"D:\\", 0, "D:\\"},
      {"e:y", 0, "E:\\X\\Y"},
      {"E:..\\Z", 0, "E:\\Z"},
      {"D:/dos/./bin/../x", 0, "D:\\DOS\\X"},
      {"D:\\..", kDosPathNotFound, nullptr},
      {"Q:\\", kDosInvalidDrive, nullptr},
      {"D:\\A\\\\B", kDosPathNotFound, nullptr},
      {"D:\\TOOLONGNAME\\B", kDosPathNotFound, nullptr},
      {"D:\\A\\NUL\\B", kDosPathNotFound, nullptr},
      {"", kDosPathNotFound, nullptr},
  };
  for (const Case& c : cases) {
    std::string full;
    EXPECT_EQ(Dos_FullPath(c.in, &full), c.err) << c.in;
    // The failing cases have a null expected path, which must not reach the string comparison.
    if (!c.err) {
      EXPECT_EQ(full, c.full) << c.in;
    }
  }
}

// Opening checks each step on disk, unlike Dos_FullPath: D:\NODIR\..\B.TXT fails even though its
// text reduces to the existing D:\B.TXT.
TEST_F(DosPaths, NoPathLeadsThroughAFile) {
  d.File("a.txt", "A");
  d.File("b.txt", "B");
  struct Case {
    const char* path;
    int err;
  } cases[] = {
      {"D:\\A.TXT\\", kDosPathNotFound},
      {"D:\\A.TXT\\.", kDosPathNotFound},
      {"D:\\A.TXT\\..\\B.TXT", kDosPathNotFound},
      {"D:\\NODIR\\..\\B.TXT", kDosPathNotFound},
      {"D:\\\\A.TXT", kDosPathNotFound},
      {"\\\\A.TXT", kDosPathNotFound},
      {"D:\\A.TXT", 0},
      {"D:\\DOS\\..\\B.TXT", 0},
      {"D:\\DOS\\.\\..\\A.TXT", 0},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a successful open has to store 0 itself.
    int err = -1;
    FILE* f = Dos_FOpen(c.path, "rb", &err);
    EXPECT_EQ(err, c.err) << c.path;
    if (f) std::fclose(f);
  }
  EXPECT_EQ(Dos_ChDir("D:\\DOS\\"), 0);
  EXPECT_EQ(Dos_ChDir("D:\\A.TXT\\"), kDosPathNotFound);
}

TEST_F(DosPaths, PathsPastTwoHundredSixtyBytesFailNeverCut) {
  // Each round adds 9 characters to the initial 2, so the loop ends at 2 + 28 * 9 = 254. One more
  // component makes 263, past the limit.
  std::string path = "D:";
  std::string host = d.path();
  // the host tree exists, so only the length can make it fail
  while (path.size() < 250) {
    path += "\\ABCDEFGH";
    host += "/abcdefgh";
    mkdir(host.c_str(), 0777);
  }
  mkdir((host + "/abcdefgh").c_str(), 0777);
  EXPECT_EQ(Dos_ChDir(path.c_str()), 0) << path.size();
  std::string longer = path + "\\ABCDEFGH";
  ASSERT_GE(longer.size(), 260u);
  int err = 0;
  EXPECT_EQ(Dos_FOpen((longer + "\\F").c_str(), "wb", &err), nullptr);
  EXPECT_EQ(err, kDosPathNotFound);
  EXPECT_EQ(Dos_MkDir(longer.c_str()), kDosPathNotFound);
  // relative to a deep current directory, too
  EXPECT_EQ(Dos_MkDir("ABCDEFGH"), kDosPathNotFound);
}

TEST_F(DosPaths, CurrentDirectoryIsKeptPerDrive) {
  ASSERT_EQ(Dos_ChDir("D:\\DOS"), 0);
  std::string cwd;
  // Drive numbers count from A: as 0, so 4 is E:, and -1 asks for the current drive.
  Dos_GetCwd(4, &cwd);
  EXPECT_EQ(cwd, "E:\\X");
  Dos_GetCwd(-1, &cwd);
  EXPECT_EQ(cwd, "D:\\DOS");
  // A failed change must leave the current directory as it was.
  EXPECT_EQ(Dos_ChDir("NOPE"), kDosPathNotFound);
  Dos_GetCwd(-1, &cwd);
  EXPECT_EQ(cwd, "D:\\DOS");
  char host_cwd[4096];
  ASSERT_TRUE(getcwd(host_cwd, sizeof host_cwd));
  EXPECT_NE(std::string(host_cwd), d / "dos");  // the process never moves
}

TEST_F(DosPaths, HostPathsBothWays) {
  d.Dir("dos/Mixed Case");
  std::string host, dos;
  ASSERT_TRUE(Dos_ToHostPath("D:\\DOS\\MIXEDC~1", &host));
  EXPECT_EQ(host, d / "dos/Mixed Case");
  // The last component may be missing and is then mapped to lower case; a missing directory before
  // it, as in D:\MISSING\F.TXT, is an error.
  ASSERT_TRUE(Dos_ToHostPath("D:\\DOS\\NEW.TXT", &host));
  EXPECT_EQ(host, d / "dos/new.txt");
  ASSERT_TRUE(Dos_FromHostPath(d / "dos/Mixed Case", &dos));
  EXPECT_EQ(dos, "D:\\DOS\\MIXEDC~1");
  EXPECT_FALSE(Dos_FromHostPath("/definitely/not/on/a/drive", &dos));
  int err = 0;
  EXPECT_FALSE(Dos_ToHostPath("D:\\MISSING\\F.TXT", &host, &err));
  EXPECT_EQ(err, kDosPathNotFound);
}

}  // namespace
