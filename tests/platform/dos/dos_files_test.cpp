/*
 * Exercises the DOS file, directory, search and file time calls on two temporary host directories
 * mapped to D: and E:. Most tests set something up on one side, through TempDir or a DOS call, and
 * check it on the other, so both the DOS answer and the host entry are pinned down. Calls answer 0
 * or a DOS error, except Dos_FOpen, which returns null and stores the error through its last
 * argument. The drive setup also takes in DOS_NAME_CASE, so tests that change the variable run
 * Init() again.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_file_time.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_stream.h"
#include "temp_drive.h"

namespace {

class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override { Init(); }
  // Kept apart from SetUp so that a test can repeat the setup after changing the environment.
  void Init() {
    std::string msg;
    std::string drive_list = "D=" + d.path() + ";E=" + e.path();
    ASSERT_EQ(Dos_InitFrom(drive_list.c_str(), "", d.path(), &msg), 0) << msg;
  }
  // Collects the DOS names that match, sorted because the comparison must not depend on search
  // order. A search that fails at once also gives an empty list, so tests that care about the
  // error call Dos_FindFirst themselves.
  std::vector<std::string> Find(const char* pattern, uint8_t attrib) {
    std::vector<std::string> names;
    Dos_FindRec rec;
    for (int err = Dos_FindFirst(pattern, attrib, &rec); !err; err = Dos_FindNext(&rec))
      names.push_back(rec.name);
    std::sort(names.begin(), names.end());
    return names;
  }
  void Write(const char* path, const std::string& text) {
    FILE* f = Dos_FOpen(path, "wb");
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  TempDir d, e;
};

TEST_F(DosFiles, NewFilesGetTheDosNameInLowerCase) {
  Write("D:\\NOTES.TXT", "a\r\nb\n");
  EXPECT_EQ(d.Read("notes.txt"), "a\r\nb\n");  // bytes as written, no translation
  ASSERT_EQ(Dos_MkDir("D:\\NEWDIR"), 0);
  EXPECT_TRUE(d.Exists("newdir"));
  // The variable is needed only while Init() runs: it is unset before UPPER.TXT is written, and
  // the upper-case choice still holds.
  setenv("DOS_NAME_CASE", "upper", 1);
  Init();
  unsetenv("DOS_NAME_CASE");
  Write("D:\\UPPER.TXT", "u");
  EXPECT_TRUE(d.Exists("UPPER.TXT"));
}

TEST_F(DosFiles, CreatingNeverReplacesAnEntryDosCannotSee) {
  // both are aliased, so README.TXT names neither of them
  d.File("README.TXT", "upper");
  d.File("readme.txt", "lower");
  int err = 0;
  EXPECT_EQ(Dos_FOpen("D:\\README.TXT", "wb", &err), nullptr);
  EXPECT_EQ(err, kDosAccessDenied);
  EXPECT_EQ(d.Read("readme.txt"), "lower");
  EXPECT_EQ(d.Read("README.TXT"), "upper");
  // Upper-case letters sort before lower-case ones, so README.TXT takes ~1 and readme.txt takes
  // ~2.
  FILE* f = Dos_FOpen("D:\\README~2.TXT", "rb");
  ASSERT_NE(f, nullptr);
  // At most 7 of the 8 zeroed bytes are filled, which keeps the text terminated for the string
  // comparison.
  char buf[8] = {};
  std::fread(buf, 1, 7, f);
  std::fclose(f);
  EXPECT_STREQ(buf, "lower");
}

TEST_F(DosFiles, NewNameEqualToAHiddenHostNameIsRefused) {
  // a link DOS does not show, and two names that differ only in case
  ASSERT_EQ(symlink("/etc", (d / "LNKABS").c_str()), 0);
  d.File("Twin.txt", "one");
  d.File("TWIN.TXT", "two");
  d.File("a.txt", "A");
  int err = 0;
  // The calls run in order while the array is built, before any check. In the comma expressions
  // `err` is read after its own open, so each row holds the error of that row.
  struct Case {
    const char* what;
    int got;
  } cases[] = {
      {"create beside the link", (Dos_FOpen("D:\\LNKABS", "wb", &err), err)},
      {"directory beside the link", Dos_MkDir("D:\\LNKABS")},
      {"rename beside the link", Dos_Rename("D:\\A.TXT", "D:\\LNKABS")},
      {"create beside the twins", (Dos_FOpen("D:\\TWIN.TXT", "wb", &err), err)},
      {"directory beside the twins", Dos_MkDir("D:\\twin.txt")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, kDosAccessDenied) << c.what;
  // A new entry would get a lower-case host name, so these are the names a wrongly made file or
  // directory would have.
  for (const char* name : {"lnkabs", "twin.txt"}) EXPECT_FALSE(d.Exists(name)) << name;
  EXPECT_EQ(d.Read("a.txt"), "A");
}

TEST_F(DosFiles, Cp437NamesAreUtf8OnTheHost) {
  // 0x90 is the capital É of CP437. The new host name is in lower case, so it holds é, which is C3
  // A9 in UTF-8.
  Write("D:\\CAF\x90.TXT", "coffee");  // CAFÉ.TXT
  EXPECT_EQ(d.Read("caf\xC3\xA9.txt"), "coffee");
  d.File("\xC3\x89T\xC3\xA9.TXT", "summer");  // ÉTé.TXT
  // Both É and é of the host name come back as 0x90. Strings compare by unsigned bytes, so C
  // (0x43) sorts before 0x90.
  EXPECT_EQ(Find("D:\\*.TXT", 0), (std::vector<std::string>{"CAF\x90.TXT", "\x90T\x90.TXT"}));
  // looked up without regard to case, CP437 letters included
  FILE* f = Dos_FOpen("D:\\caf\x82.txt", "rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // The way back from a host path gives an upper-case DOS name, and the last part of the path need
  // not exist.
  std::string dos;
  ASSERT_TRUE(Dos_FromHostPath(d / "caf\xC3\xA9.txt", &dos));
  EXPECT_EQ(dos, "D:\\CAF\x90.TXT");
  ASSERT_TRUE(Dos_FromHostPath(d / "new\xC3\xB1.txt", &dos));  // not there yet
  EXPECT_EQ(dos, "D:\\NEW\xA5.TXT");
  setenv("DOS_NAME_CASE", "upper", 1);
  Init();
  unsetenv("DOS_NAME_CASE");
  Write("D:\\\x84\xE1.TXT", "u");  // äß.TXT: ä has a capital, ß has none
  // ä becomes Ä (C3 84), while ß stays as C3 9F.
  EXPECT_TRUE(d.Exists("\xC3\x84\xC3\x9F.TXT"));
}

TEST_F(DosFiles, ReadOnlyFilesRefuseWriteDeleteAndRename) {
  d.File("ro.txt", "keep");
  chmod((d / "ro.txt").c_str(), 0444);
  int err = 0;
  // Each of these modes could change the file, and "wb" would empty it at the moment of opening,
  // so the text is checked again below.
  for (const char* mode : {"wb", "r+b", "ab"}) {
    EXPECT_EQ(Dos_FOpen("D:\\RO.TXT", mode, &err), nullptr) << mode;
    EXPECT_EQ(err, kDosAccessDenied);
  }
  // The host decides on deleting and renaming by the permissions of the directory, not of the
  // file, so these two refusals must come from the DOS layer.
  EXPECT_EQ(Dos_Delete("D:\\RO.TXT"), kDosAccessDenied);
  EXPECT_EQ(Dos_Rename("D:\\RO.TXT", "D:\\RW.TXT"), kDosAccessDenied);
  EXPECT_EQ(d.Read("ro.txt"), "keep");
  FILE* f = Dos_FOpen("D:\\RO.TXT", "rb", &err);
  EXPECT_NE(f, nullptr);
  if (f) std::fclose(f);
}

TEST_F(DosFiles, OnlyRegularFilesAndDirectoriesExist) {
  d.File("target.txt", "secret");
  d.Dir("realdir");
  ASSERT_EQ(symlink((d / "target.txt").c_str(), (d / "link.txt").c_str()), 0);
  ASSERT_EQ(symlink((d / "realdir").c_str(), (d / "linkdir").c_str()), 0);
  ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
  // Even a mask with every bit set lists neither the links nor the fifo. The root also has no "."
  // and ".." entries.
  EXPECT_EQ(Find("D:\\*.*", 0xFF), (std::vector<std::string>{"REALDIR", "TARGET.TXT"}));
  int err = 0;
  EXPECT_EQ(Dos_FOpen("D:\\LINK.TXT", "rb", &err), nullptr);
  // a new name over a link or fifo is refused instead of followed or blocked
  EXPECT_EQ(Dos_FOpen("D:\\LINK.TXT", "wb", &err), nullptr);
  EXPECT_EQ(err, kDosAccessDenied);
  EXPECT_EQ(Dos_FOpen("D:\\FIFO", "wb", &err), nullptr);
  // Deleting looks for an existing DOS entry and finds none, while creating above met a name
  // already taken; hence two different errors for one link.
  EXPECT_EQ(Dos_Delete("D:\\LINK.TXT"), kDosFileNotFound);
  EXPECT_EQ(Dos_ChDir("D:\\LINKDIR"), kDosPathNotFound);
  EXPECT_EQ(Dos_RmDir("D:\\LINKDIR"), kDosPathNotFound);
  EXPECT_TRUE(d.Exists("link.txt"));
  EXPECT_TRUE(d.Exists("linkdir"));
  EXPECT_EQ(d.Read("target.txt"), "secret");
}

TEST_F(DosFiles, DeleteRenameAndDirectoriesAnswerWithDosErrors) {
  d.File("a.txt", "A");
  d.File("b.txt", "B");
  d.Dir("sub");
  d.File("sub/inside.txt");
  // The calls run top to bottom as the array is filled. They are all meant to fail and change
  // nothing, since A.TXT and SUB are used again afterwards.
  struct Case {
    int got;
    int want;
    const char* what;
  } cases[] = {
      {Dos_Rename("D:\\A.TXT", "D:\\B.TXT"), kDosAccessDenied, "rename onto a file"},
      {Dos_Rename("D:\\A.TXT", "E:\\A.TXT"), kDosNotSameDevice, "rename across drives"},
      {Dos_Rename("D:\\NONE.TXT", "D:\\C.TXT"), kDosFileNotFound, "rename missing"},
      {Dos_Delete("D:\\NONE.TXT"), kDosFileNotFound, "delete missing"},
      {Dos_Delete("D:\\SUB"), kDosAccessDenied, "delete a directory"},
      {Dos_RmDir("D:\\SUB"), kDosAccessDenied, "remove a full directory"},
      {Dos_MkDir("D:\\SUB"), kDosAccessDenied, "make an existing directory"},
      {Dos_MkDir("D:\\NO\\SUB"), kDosPathNotFound, "make under a missing one"},
      {Dos_Delete("D:\\NUL"), kDosAccessDenied, "delete a device"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(d.Read("b.txt"), "B");
  // Within one drive a rename may move a file to another directory.
  ASSERT_EQ(Dos_Rename("D:\\A.TXT", "D:\\SUB\\MOVED.TXT"), 0);
  EXPECT_EQ(d.Read("sub/moved.txt"), "A");
  ASSERT_EQ(Dos_ChDir("D:\\SUB"), 0);
  // Names without a drive or path are looked up in the current directory, which is D:\SUB since
  // the call above.
  ASSERT_EQ(Dos_Delete("INSIDE.TXT"), 0);
  ASSERT_EQ(Dos_Delete("MOVED.TXT"), 0);
  // The directory is empty by now, so being current is the one thing left that prevents its
  // removal. Moving up to the parent lifts that.
  EXPECT_EQ(Dos_RmDir("D:\\SUB"), kDosCurrentDirectory);
  ASSERT_EQ(Dos_ChDir(".."), 0);
  EXPECT_EQ(Dos_RmDir("D:\\SUB"), 0);
  EXPECT_FALSE(d.Exists("sub"));
}

TEST_F(DosFiles, FindHonoursAttributeMasksAndPatterns) {
  d.File("one.clf");
  d.File("two.CLF");
  d.File("notes.txt");
  d.File(".hidden");
  d.Dir("dir.clf");
  d.Dir("sub");
  d.File("sub/x");
  // With mask 0 the directory dir.clf is left out although its name matches.
  EXPECT_EQ(Find("D:\\*.CLF", 0), (std::vector<std::string>{"ONE.CLF", "TWO.CLF"}));
  // Bit 0x10 adds directories to the result; it does not limit the search to them.
  EXPECT_EQ(Find("D:\\*.CLF", 0x10), (std::vector<std::string>{"DIR.CLF", "ONE.CLF", "TWO.CLF"}));
  EXPECT_EQ(Find("D:\\*.*", 0), (std::vector<std::string>{"NOTES.TXT", "ONE.CLF", "TWO.CLF"}));
  // 6 is hidden (2) plus system (4). The leading dot makes .hidden a hidden file, and as its name
  // has no plain DOS form it gets an alias.
  EXPECT_EQ(Find("D:\\*.*", 6),
            (std::vector<std::string>{"HIDDEN~1", "NOTES.TXT", "ONE.CLF", "TWO.CLF"}));
  EXPECT_EQ(Find("D:\\SUB\\*.*", 0xFF), (std::vector<std::string>{".", "..", "X"}));
  Dos_FindRec rec;
  // A directory without a match and a directory that is missing give different errors.
  EXPECT_EQ(Dos_FindFirst("D:\\*.XYZ", 0xFF, &rec), kDosNoMoreFiles);
  EXPECT_EQ(Dos_FindFirst("D:\\NODIR\\*.*", 0xFF, &rec), kDosPathNotFound);
  // record fields
  d.File("size.bin", std::string(1234, 'x'));
  ASSERT_EQ(Dos_FindFirst("D:\\SIZE.BIN", 0, &rec), 0);
  EXPECT_EQ(rec.size, 1234);
  // The file is found with mask 0 although its archive bit is set, so that bit does not keep an
  // entry out of a search.
  EXPECT_EQ(rec.attrib, kDosAttrArchive);
  EXPECT_STREQ(rec.name, "SIZE.BIN");
  EXPECT_EQ(Dos_FindNext(&rec), kDosNoMoreFiles);
}

// Both searches run over the same pattern, with their progress kept in the two records. Three
// outer entries with three inner ones each make 9; if the inner search disturbed the outer one,
// the counts would fall short.
TEST_F(DosFiles, NestedSearchesKeepTheirOwnState) {
  for (const char* n : {"a", "b", "c"}) d.File(n);
  Dos_FindRec outer, inner;
  int outer_count = 0, inner_count = 0;
  for (int err = Dos_FindFirst("D:\\*.*", 0, &outer); !err; err = Dos_FindNext(&outer)) {
    ++outer_count;
    for (int e2 = Dos_FindFirst("D:\\*.*", 0, &inner); !e2; e2 = Dos_FindNext(&inner))
      ++inner_count;
  }
  EXPECT_EQ(outer_count, 3);
  EXPECT_EQ(inner_count, 9);
}

TEST_F(DosFiles, FileDateSetThroughTheStreamSurvivesClose) {
  FILE* f = Dos_FOpen("D:\\DATED.TXT", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("buffered data", f);  // still in the buffer
  // The year counts from 1980 and seconds go in steps of two, so this is 7 March 1992, 09:15:42.
  // The packed values are 6144 + 96 + 7 = 6247 and 18432 + 480 + 21 = 18933.
  uint16_t date = (12 << 9) | (3 << 5) | 7, time = (9 << 11) | (15 << 5) | 21;
  // The text is still unwritten, and a host write during fclose would set the time to now. The
  // chosen date has to outlast that write.
  ASSERT_EQ(Dos_SetFileTime(f, date, time), 0);
  std::fclose(f);
  Dos_FindRec rec;
  ASSERT_EQ(Dos_FindFirst("D:\\DATED.TXT", 0, &rec), 0);
  EXPECT_EQ(rec.date, date);
  EXPECT_EQ(rec.time, time);
  // The date must read the same through an open stream as through a search.
  f = Dos_FOpen("D:\\DATED.TXT", "rb");
  uint16_t d2 = 0, t2 = 0;
  ASSERT_EQ(Dos_GetFileTime(f, &d2, &t2), 0);
  std::fclose(f);
  EXPECT_EQ(d2, date);
  EXPECT_EQ(t2, time);
}

TEST_F(DosFiles, NulDeviceSwallowsOutput) {
  d.Dir("any");
  // NUL is a device in whatever directory it is named, also after a path that goes down and up
  // again.
  FILE* f = Dos_FOpen("D:\\ANY\\..\\NUL", "wb");
  ASSERT_NE(f, nullptr);
  // fputs promises no more than a non-negative value on success.
  EXPECT_EQ(std::fputs("gone", f) >= 0, true);
  std::fclose(f);
  EXPECT_FALSE(d.Exists("nul"));
}

}  // namespace
