#include <unistd.h>

#include "tests/files/files_fixture.h"

namespace {

// A source big enough for many chunks, with no repeating 4096-byte block.
std::string Big(size_t n) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
  return s;
}

TEST_F(Files_Test, CopiesEveryFileAndSkipsAnExistingOneAnsweredNo) {
  c.File("A.TXT", "aaa");
  c.File("B.TXT", "new b");
  c.File("C.TXT", Big(10000));
  d.File("B.TXT", "old b");
  question.answers = {0};
  Copy("C:\\", {"A.TXT", "B.TXT", "C.TXT"}, "D:\\");
  ASSERT_EQ(sink.titles.size(), 1U);
  EXPECT_EQ(sink.titles[0], "Copy File(s) to D:\\");
  EXPECT_EQ(sink.text,
            "Copying A.TXT...Done.\n"
            "Copying B.TXT...\nFile Exists, OverWrite? (y/N) ... skipping\n"
            "Copying C.TXT...Done.\n"
            "Done...\n");
  // New files get their DOS name in lower case on the host.
  EXPECT_EQ(Read(d / "a.txt"), "aaa");
  EXPECT_EQ(Read(d / "B.TXT"), "old b");
  EXPECT_TRUE(Read(d / "c.txt") == Big(10000));
  EXPECT_EQ(d.Names().size(), 3U);
}

TEST_F(Files_Test, OverwriteAnsweredYesReplacesTheTarget) {
  c.File("B.TXT", "new b");
  d.File("B.TXT", "old old b");
  question.answers = {1};
  Copy("C:\\", {"B.TXT"}, "D:\\");
  EXPECT_EQ(sink.text, "Copying B.TXT...\nFile Exists, OverWrite? (y/N)Done.\nDone...\n");
  EXPECT_EQ(Read(d / "B.TXT"), "new b");
}

TEST_F(Files_Test, EscAtTheOverwriteQuestionStopsTheRun) {
  c.File("A.TXT", "new a");
  c.File("B.TXT", "b");
  d.File("A.TXT", "old a");
  question.answers = {-1};
  Copy("C:\\", {"A.TXT", "B.TXT"}, "D:\\");
  EXPECT_EQ(sink.text, "Copying A.TXT...\nFile Exists, OverWrite? (y/N)User Aborted...\n");
  EXPECT_EQ(Read(d / "A.TXT"), "old a");
  EXPECT_FALSE(d.Exists("B.TXT"));
}

TEST_F(Files_Test, AbortDuringTheTransferKeepsTheOldTargetAndLeavesNoPart) {
  std::string data = Big(5 * 4096);
  c.File("A.TXT", data);
  c.File("B.TXT", "b");
  d.File("A.TXT", "old a");
  question.answers = {1};
  poll.stop_at = 4;  // the run's first poll, then the third chunk
  Copy("C:\\", {"A.TXT", "B.TXT"}, "D:\\");
  EXPECT_EQ(sink.text, "Copying A.TXT...\nFile Exists, OverWrite? (y/N)User Aborted...\n");
  EXPECT_EQ(Read(d / "A.TXT"), "old a");
  EXPECT_EQ(d.Names(), std::vector<std::string>{"A.TXT"});
  EXPECT_TRUE(Read(c / "A.TXT") == data);
}

TEST_F(Files_Test, CopyOntoItselfIsRefusedAndTheFileKept) {
  c.File("A.TXT", "mine");
  Copy("C:\\", {"A.TXT"}, "C:\\");
  EXPECT_EQ(sink.text, "Copying A.TXT...\nC:\\A.TXT is A.TXT itself: not copied.\nDone...\n");
  EXPECT_EQ(Read(c / "A.TXT"), "mine");
}

TEST_F(Files_Test, CopyOntoTheSameHostFileUnderAnotherDriveIsRefused) {
  c.File("A.TXT", "mine");
  ASSERT_EQ(link((c / "A.TXT").c_str(), (d / "A.TXT").c_str()), 0);
  question.answers = {1};
  Copy("C:\\", {"A.TXT"}, "D:\\");
  EXPECT_EQ(sink.text, "Copying A.TXT...\nD:\\A.TXT is A.TXT itself: not copied.\nDone...\n");
  EXPECT_EQ(Read(c / "A.TXT"), "mine");
  EXPECT_EQ(question.next, 0U);
}

TEST_F(Files_Test, MissingSourceEndsTheRunWithItsLine) {
  c.File("A.TXT", "a");
  Sel_List* source = Select("C:\\", {"A.TXT"});
  unlink((c / "A.TXT").c_str());
  Sel_List* target = Sel_New(DT_FindPath("D:\\"));
  CFS_Copy_Chosen(source, target, io);
  CFS_FreeSel(source);
  CFS_FreeSel(target);
  EXPECT_EQ(sink.text,
            "Copying A.TXT...Error opening A.TXT for reading: the file was not found.\nUser "
            "Aborted...\n");
  EXPECT_TRUE(d.Names().empty());
}

TEST_F(Files_Test, LongTargetPathsAreShortenedInTheTitle) {
  struct Case {
    std::string path, shown;
  };
  std::string p52 = "C:\\" + std::string(49, 'A');
  std::string p53 = "C:\\" + std::string(50, 'A');
  for (const Case& k : {Case{"C:\\", "C:\\"}, Case{"C:\\DIR", "C:\\DIR\\"}, Case{p52, p52 + "\\"},
                        Case{p53, "...\\" + p53.substr(6) + "\\"}})
    EXPECT_EQ(File_Op_Title_Path(k.path), k.shown) << k.path;
}

// Every read, write, fsync and rename of a copy over an old target, failed in
// turn: the old target and the source stay byte for byte, no part remains.
TEST_F(Files_Test, FaultsAtEveryStepKeepTheOldTargetAndTheSource) {
  std::string data = Big(1024 * 1024 + 4096 + 17);
  std::string old = Big(7000).substr(100);
  c.File("A.TXT", data);
  for (Dos_Call kind : {Dos_Call::kRead, Dos_Call::kWrite, Dos_Call::kFsync, Dos_Call::kRename}) {
    d.File("A.TXT", old);
    question.answers = {1};
    question.next = 0;
    Dos_CountCalls();
    Copy("C:\\", {"A.TXT"}, "D:\\");
    long calls = Dos_Calls(kind);
    Dos_ClearFaults();
    ASSERT_TRUE(Read(d / "A.TXT") == data);
    ASSERT_GT(calls, 0) << static_cast<int>(kind);
    for (long nth = 1; nth <= calls; ++nth) {
      for (int err : {ENOSPC, EIO}) {
        d.File("A.TXT", old);
        question.next = 0;
        sink.text.clear();
        Dos_InjectFault(kind, nth, err);
        Copy("C:\\", {"A.TXT"}, "D:\\");
        bool fired = Dos_FaultFired();
        Dos_ClearFaults();
        ASSERT_TRUE(fired) << static_cast<int>(kind) << " " << nth;
        EXPECT_NE(sink.text.find("User Aborted...\n"), std::string::npos) << sink.text;
        std::string line = std::string(kind == Dos_Call::kRead ? "Error reading(from A.TXT): "
                                                               : "Error writing D:\\A.TXT: ") +
                           (err == ENOSPC ? "the disk is full.\n" : "a read or write error.\n");
        EXPECT_NE(sink.text.find(line), std::string::npos) << sink.text;
        EXPECT_TRUE(Read(d / "A.TXT") == old) << static_cast<int>(kind) << " " << nth;
        EXPECT_EQ(d.Names(), std::vector<std::string>{"A.TXT"});
        EXPECT_TRUE(Read(c / "A.TXT") == data);
      }
    }
  }
}

// DOS does not open a read-only file for writing: the copy over it is
// refused with the open line, and the old file stays read-only and whole.
TEST_F(Files_Test, OverwritingAReadOnlyTargetIsRefused) {
  c.File("A.TXT", "new");
  d.File("A.TXT", "old");
  chmod((d / "A.TXT").c_str(), 0444);
  question.answers = {1};
  Copy("C:\\", {"A.TXT"}, "D:\\");
  EXPECT_EQ(sink.text,
            "Copying A.TXT...\nFile Exists, OverWrite? (y/N)Error opening D:\\A.TXT for "
            "writing: access denied.\nUser Aborted...\n");
  EXPECT_EQ(Read(d / "A.TXT"), "old");
  EXPECT_EQ(d.Names(), std::vector<std::string>{"A.TXT"});
  struct stat st {};
  ASSERT_EQ(stat((d / "A.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0U);
}

}  // namespace
