/*
 * Tests how a drive list, a program directory and a working directory become DOS drives, and how
 * host paths map back to DOS names. Each test creates host folders and passes them to
 * Dos_InitFrom, which sets up the table that the later calls consult. Finds, current directories
 * and path mapping then show the result. A host folder belongs to one drive only, so a drive
 * nested in another is cut out of the outer one.
 */
#include "platform/dos/dos_drives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_stream.h"
#include "temp_drive.h"

namespace {

TEST(DosInit, RefusesBadDriveLists) {
  TempDir a, b;
  // says is a fragment the message must contain, so a list refused for the wrong reason fails the
  // test. The cases also show that letters are compared without regard to case and that a trailing
  // slash does not make a different folder.
  struct Case {
    std::string drive_list;
    const char* says;
  } cases[] = {
      {"1=" + a.path(), "drive letter A to Z"},
      {"D" + a.path(), "drive letter A to Z"},
      {"D=" + a.path() + ";d=" + b.path(), "given twice"},
      {"D=" + a.path() + ";E=" + a.path() + "/", "overlap"},
      {"D=" + a.path() + "/missing", "no existing absolute directory"},
      {"D=relative/dir", "no existing absolute directory"},
  };
  for (const Case& c : cases) {
    std::string msg;
    EXPECT_NE(Dos_InitFrom(c.drive_list.c_str(), "", "", &msg), 0) << c.drive_list;
    EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
  }
}

TEST(DosInit, ProgramDirectoryOnNoDriveGetsTheLastFreeLetter) {
  TempDir data, prog;
  std::string msg;
  // Z is taken by the list, which leaves Y as the highest free letter. The folder z need only
  // exist by the time of Dos_InitFrom.
  std::string drive_list = "C=" + data.path() + ";Z=" + data.path() + "/z";
  data.Dir("z");
  ASSERT_EQ(Dos_InitFrom(drive_list.c_str(), prog.path(), data.path(), &msg), 0) << msg;
  EXPECT_EQ(Dos_ProgDrive(), 'Y' - 'A');
  std::string dos;
  prog.File("PRINTER.INF", "x");
  ASSERT_TRUE(Dos_FromHostPath(prog / "PRINTER.INF", &dos));
  EXPECT_EQ(dos, "Y:\\PRINTER.INF");
  // inside a drive it needs none
  ASSERT_EQ(Dos_InitFrom(drive_list.c_str(), data.path(), data.path(), &msg), 0);
  // -1 means that the program has no drive of its own; the second Dos_InitFrom replaced the table
  // holding Y.
  EXPECT_EQ(Dos_ProgDrive(), -1);
}

TEST(DosInit, WorkingDirectoryGivesCurrentDriveAndDirectory) {
  TempDir a, b;
  b.Dir("Work");
  b.Dir("Work/long directory");
  std::string msg;
  std::string drive_list = "C=" + a.path() + ";E=" + b.path();
  ASSERT_EQ(Dos_InitFrom(drive_list.c_str(), "", b / "Work/long directory", &msg), 0) << msg;
  // Drive numbers start at 0 for A, so 4 is E.
  EXPECT_EQ(Dos_GetDisk(), 4);
  std::string cwd;
  // -1 asks for the current drive. The alias drops the space, keeps the first six letters and adds
  // a number: "long directory" becomes LONGDI~1.
  ASSERT_EQ(Dos_GetCwd(-1, &cwd), 0);
  EXPECT_EQ(cwd, "E:\\WORK\\LONGDI~1");
  // A drive that does not hold the working directory starts in its root.
  ASSERT_EQ(Dos_GetCwd(2, &cwd), 0);
  EXPECT_EQ(cwd, "C:\\");
}

TEST(DosInit, NestedDriveIsCutOutOfTheOuterOne) {
  TempDir outer;
  outer.Dir("media");
  outer.Dir("media/usb");
  outer.File("media/usb/f.txt");
  outer.Dir("media/other");
  std::string msg;
  std::string drive_list = "C=" + outer.path() + ";D=" + outer.path() + "/media/usb";
  ASSERT_EQ(Dos_InitFrom(drive_list.c_str(), "", outer.path(), &msg), 0) << msg;
  Dos_FindRec rec;
  std::vector<std::string> names;
  for (int e = Dos_FindFirst("C:\\MEDIA\\*.*", 0x10, &rec); !e; e = Dos_FindNext(&rec))
    names.push_back(rec.name);
  // USB exists on the host inside media, but it is the root of D and so must not appear on C.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "OTHER"}));
  std::string dos;
  ASSERT_TRUE(Dos_FromHostPath(outer / "media/usb/f.txt", &dos));
  EXPECT_EQ(dos, "D:\\F.TXT");
  EXPECT_EQ(Dos_ChDir("C:\\MEDIA\\USB"), kDosPathNotFound);
}

TEST(DosDrives, FolderOnNoDriveGetsOneOfItsOwnBelowTheProgramsLetter) {
  TempDir data, prog, other;
  other.Dir("inner");
  other.File("inner/f.txt", "x");
  other.File("top.txt", "y");
  std::string msg;
  std::string drive_list = "C=" + data.path() + ";E=" + other.path() + "/inner";
  ASSERT_EQ(Dos_InitFrom(drive_list.c_str(), prog.path(), data.path(), &msg), 0) << msg;
  ASSERT_EQ(Dos_ProgDrive(), 'Z' - 'A');
  data.Dir("sub");
  // on a drive already: that drive, nothing added
  EXPECT_EQ(Dos_DriveForHost(data / "sub", &msg), 2);
  EXPECT_EQ(Dos_DriveForHost(other / "inner", &msg), 4);
  // The lookups above must not have used up a letter, or the folder below would not get Y.
  EXPECT_FALSE(Dos_DriveExists('Y' - 'A'));
  // a folder holding a drive: the inner drive is cut out of the new one
  ASSERT_EQ(Dos_DriveForHost(other.path() + "/", &msg), 'Y' - 'A') << msg;
  std::string dos;
  ASSERT_TRUE(Dos_FromHostPath(other / "top.txt", &dos));
  EXPECT_EQ(dos, "Y:\\TOP.TXT");
  ASSERT_TRUE(Dos_FromHostPath(other / "inner/f.txt", &dos));
  EXPECT_EQ(dos, "E:\\F.TXT");
  Dos_FindRec rec;
  std::vector<std::string> names;
  for (int e = Dos_FindFirst("Y:\\*.*", 0x10, &rec); !e; e = Dos_FindNext(&rec))
    names.push_back(rec.name);
  // A root lists no "." or "..", and INNER is left out because it is drive E.
  EXPECT_EQ(names, (std::vector<std::string>{"TOP.TXT"}));
  std::string cwd;
  ASSERT_EQ(Dos_GetCwd('Y' - 'A', &cwd), 0);
  EXPECT_EQ(cwd, "Y:\\");
  for (const std::string& bad : {std::string("relative"), data / "missing", data / "sub/../none"}) {
    // Cleared so that a message left from the previous path cannot satisfy the check.
    msg.clear();
    EXPECT_EQ(Dos_DriveForHost(bad, &msg), -1) << bad;
    EXPECT_NE(msg.find("no existing absolute directory"), std::string::npos) << msg;
  }
}

TEST(DosDrives, SelectDiskIgnoresMissingLetters) {
  TempDir a;
  std::string msg;
  ASSERT_EQ(Dos_InitFrom(("D=" + a.path()).c_str(), "", a.path(), &msg), 0);
  // The return value is the number of letters, whether or not drive 0 exists; only Dos_GetDisk
  // shows that the selection was ignored.
  EXPECT_EQ(Dos_SelectDisk(0), 26);
  EXPECT_EQ(Dos_GetDisk(), 3);
  // 26 is one past Z, which is 25.
  Dos_SelectDisk(26);
  EXPECT_EQ(Dos_GetDisk(), 3);
  Dos_DiskFree info{};
  // Unlike Dos_SelectDisk, this call counts from 1, so 4 is D here, where Dos_GetDisk gives 3.
  ASSERT_EQ(Dos_GetDiskFree(4, &info), 0);  // D:
  EXPECT_GT(info.total_clusters, 0u);
  EXPECT_LE(info.avail_clusters, 0xFFFFu);
  EXPECT_EQ(Dos_GetDiskFree(5, &info), kDosInvalidDrive);
}

}  // namespace
