#include <unistd.h>

#include <map>

#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_find.h"
#include "tests/files/files_fixture.h"

namespace {

// A source big enough for many chunks, with no repeating 4096-byte block.
std::string Big(size_t n) {
  // Since 4096 * 131 is a multiple of 256, the first term alone would make all blocks alike.
  // Adding i / 4096 shifts them: byte 0 is 0, byte 4096 is 1. Blocks fewer than 256 apart
  // therefore differ, and a chunk written twice or out of place shows.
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
  // The copies keep the sources' host names.
  EXPECT_EQ(Read(d / "A.TXT"), "aaa");
  EXPECT_EQ(Read(d / "B.TXT"), "old b");
  EXPECT_TRUE(Read(d / "C.TXT") == Big(10000));
  EXPECT_EQ(d.Names().size(), 3U);
}

// The DOS name each host name of C:\ has now.
std::map<std::string, std::string> Dos_Names_Of_C() {
  std::map<std::string, std::string> names;
  Dos_FindRec rec{};
  for (int err = Dos_FindFirst("C:\\*.*", 0, &rec); err == 0; err = Dos_FindNext(&rec)) {
    Dos_FileId id;
    if (Dos_FindId(&rec, &id) == 0) names[id.host_name] = rec.name;
  }
  return names;
}

// A copy is made under the source's host name, as protect and unprotect
// restore it, not under its DOS alias; an alias that names another file in
// the target ("My Long Other.txt" is MYLONG~1.TXT there) is nothing in the way.
TEST_F(Files_Test, CopiesKeepTheHostNames) {
  const std::vector<std::string> names = {"My Long Name.txt", "My Long Notes.txt",
                                          "Quarterly Report 2026.ods", "mixed.Txt", "README"};
  for (const std::string& n : names) c.File(n, "content of " + n);
  d.File("My Long Other.txt", "other");
  std::map<std::string, std::string> dos = Dos_Names_Of_C();
  std::vector<std::string> chosen;
  for (const std::string& n : names) chosen.push_back(dos[n]);
  ASSERT_EQ(dos["My Long Name.txt"], "MYLONG~1.TXT");
  Copy("C:\\", chosen, "D:\\");
  EXPECT_EQ(sink.text.find("File Exists"), std::string::npos) << sink.text;
  EXPECT_NE(sink.text.find("Copying MYLONG~1.TXT...Done.\n"), std::string::npos) << sink.text;
  EXPECT_EQ(d.Names(),
            (std::vector<std::string>{"My Long Name.txt", "My Long Notes.txt", "My Long Other.txt",
                                      "Quarterly Report 2026.ods", "README", "mixed.Txt"}));
  for (const std::string& n : names) EXPECT_EQ(Read(d / n), "content of " + n) << n;
  EXPECT_EQ(Read(d / "My Long Other.txt"), "other");
}

// A name DOS cannot tell from the source's (a twin in letter case) is the
// overwrite question: n keeps both as they are, y leaves the new file under
// the source's name in its place.
TEST_F(Files_Test, ATwinInCaseInTheTargetIsTheOverwriteQuestion) {
  struct Case {
    int answer;
    std::vector<std::string> after;
    const char* content;  // of the one the name DOS sees
  } cases[] = {{0, {"my long name.TXT"}, "old"}, {1, {"My Long Name.txt"}, "new"}};
  c.File("My Long Name.txt", "new");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    for (const std::string& n : d.Names()) unlink((d / n).c_str());
    d.File("my long name.TXT", "old");
    sink.text.clear();
    question.answers = {k.answer};
    question.next = 0;
    Copy("C:\\", {"MYLONG~1.TXT"}, "D:\\");
    EXPECT_EQ(question.next, 1U) << sink.text;
    EXPECT_EQ(d.Names(), k.after);
    EXPECT_EQ(Read(d / k.after[0]), k.content);
    EXPECT_EQ(Read(c / "My Long Name.txt"), "new");
  }
}

// A directory or a link under the source's name in the target is never
// written over or put beside: the open line, and the run stops.
TEST_F(Files_Test, ADirectoryOrLinkOfTheNameInTheTargetIsRefused) {
  c.File("My Long Name.txt", "new");
  c.File("Other.txt", "elsewhere");
  for (bool link_it : {false, true}) {
    SCOPED_TRACE(link_it);
    for (const std::string& n : d.Names()) remove((d / n).c_str());
    if (link_it)
      ASSERT_EQ(symlink((c / "Other.txt").c_str(), (d / "My Long Name.txt").c_str()), 0);
    else
      d.Dir("My Long Name.txt");
    sink.text.clear();
    Copy("C:\\", {"MYLONG~1.TXT"}, "D:\\");
    EXPECT_EQ(sink.text,
              "Copying MYLONG~1.TXT...Error opening D:\\MYLONG~1.TXT for writing: access "
              "denied.\n"
              "User Aborted...\n");
    EXPECT_EQ(d.Names(), std::vector<std::string>{"My Long Name.txt"});
    EXPECT_EQ(Read(c / "Other.txt"), "elsewhere");
  }
}

TEST_F(Files_Test, OverwriteAnsweredYesReplacesTheTarget) {
  c.File("B.TXT", "new b");
  // The old text is longer than the new one, so a target not cut to its new length would show a
  // leftover tail.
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
  // No answer is scripted: an overwrite question here would count as a stop and change the text,
  // so the refusal must come before it.
  Copy("C:\\", {"A.TXT"}, "C:\\");
  EXPECT_EQ(sink.text, "Copying A.TXT...\nC:\\A.TXT is A.TXT itself: not copied.\nDone...\n");
  EXPECT_EQ(Read(c / "A.TXT"), "mine");
}

TEST_F(Files_Test, CopyOntoTheSameHostFileUnderAnotherDriveIsRefused) {
  c.File("A.TXT", "mine");
  // A hard link gives one file two unlike DOS paths, so comparing path names would not be enough
  // to notice that source and target are the same.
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
  // The closing backslash counts: p52 becomes 53 characters and is shown whole, p53 would become
  // 54 and loses its first six to three dots, giving 51. The root already ends in a backslash and
  // gets no second one.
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

// The same for a new target under a long host name: a failed step leaves no
// part of it in the target, under any name.
TEST_F(Files_Test, FaultsAtEveryStepOfANewLongNamedCopyLeaveNothing) {
  std::string data = Big(1024 * 1024 + 17);
  c.File("Quarterly Report 2026.ods", data);
  for (Dos_Call kind : {Dos_Call::kRead, Dos_Call::kWrite, Dos_Call::kFsync, Dos_Call::kRename}) {
    for (const std::string& n : d.Names()) unlink((d / n).c_str());
    Dos_CountCalls();
    Copy("C:\\", {"QUARTE~1.ODS"}, "D:\\");
    long calls = Dos_Calls(kind);
    Dos_ClearFaults();
    ASSERT_TRUE(Read(d / "Quarterly Report 2026.ods") == data) << sink.text;
    for (long nth = 1; nth <= calls; ++nth) {
      for (const std::string& n : d.Names()) unlink((d / n).c_str());
      sink.text.clear();
      Dos_InjectFault(kind, nth, ENOSPC);
      Copy("C:\\", {"QUARTE~1.ODS"}, "D:\\");
      bool fired = Dos_FaultFired();
      Dos_ClearFaults();
      ASSERT_TRUE(fired) << static_cast<int>(kind) << " " << nth;
      EXPECT_NE(sink.text.find("User Aborted...\n"), std::string::npos) << sink.text;
      EXPECT_TRUE(d.Names().empty()) << static_cast<int>(kind) << " " << nth;
      EXPECT_TRUE(Read(c / "Quarterly Report 2026.ods") == data);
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
