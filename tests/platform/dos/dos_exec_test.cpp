/*
 * Drives Dos_Exec with a LHARC command line and checks how it hands the unpacking to a host
 * program called `lhasa`. The fixture maps two temporary directories to A: and C: and makes
 * C:\KORVA current, and Lharc() then writes the archive bytes to A: and starts the program. Two
 * results are kept apart: the return value is a DOS error for a program that could not be run,
 * while `code` receives the exit code of one that did. PATH belongs to the whole process and
 * decides which extractor is found, so tests that change it rely on TearDown to put it back.
 */
#include "platform/dos/dos_exec.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "lzh_fixture.h"
#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_stream.h"
#include "temp_drive.h"

namespace {

// A: holds LHARC.EXE (a placeholder: it is never run) and the archive; C:
// is where it unpacks.
class DosExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    a.File("LHARC.EXE", "MZ placeholder");
    c.Dir("korva");
    std::string msg;
    std::string drives = "A=" + a.path() + ";C=" + c.path();
    ASSERT_EQ(Dos_InitFrom(drives.c_str(), "", c.path(), &msg), 0) << msg;
    // Drives count from 0 here, so 2 is C:. The drive and its directory are set separately, and
    // unpacking into C:\KORVA needs both.
    ASSERT_EQ(Dos_SelectDisk(2), 26);
    ASSERT_EQ(Dos_ChDir("C:\\KORVA"), 0);
  }
  void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

  // Returns the DOS error of Dos_Exec, with the program's own exit code in *code. A further call
  // in the same test replaces the archive.
  int Lharc(const std::string& archive_bytes, int* code) {
    a.File("KORVA.LZH", archive_bytes);
    return Dos_Exec("A:\\LHARC.EXE", {"x", "/m+", "A:\\KORVA.LZH"}, code);
  }
  // A stand-in `lhasa` first on the PATH: records how it was started.
  void FakeExtractor(const std::string& body) {
    fake.File("lhasa", "#!/bin/sh\n" + body);
    // The script must be executable to be started from the PATH. The system directories stay
    // behind it because the scripts use tools such as head and touch.
    chmod((fake / "lhasa").c_str(), 0755);
    setenv("PATH", (fake.path() + ":/usr/bin:/bin").c_str(), 1);
  }

  // `fake` is not mapped to a drive, so logs and markers written there never show up among the
  // unpacked files.
  TempDir a, c, fake;
  std::string saved_path_;
};

TEST_F(DosExecTest, LharcUnpacksIntoTheCurrentDirectory) {
  int code = -1;
  ASSERT_EQ(Lharc(KorvaLzh(2), &code), 0);
  EXPECT_EQ(code, 0);
  // lhasa writes lower-case names; DOS finds them in any case.
  for (const Lzh_Member_Text& m : KorvaFiles()) {
    std::string dos = "C:\\KORVA\\" + std::string(m.name);
    for (char& ch : dos)
      if (ch == '/') ch = '\\';
    FILE* f = Dos_FOpen(dos.c_str(), "rb");
    ASSERT_NE(f, nullptr) << dos;
    // One byte more than expected is asked for, so a file that is too long fails the comparison:
    // for a text of 10 bytes up to 11 are read, and resize keeps the count that arrived.
    std::string text(m.text.size() + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    EXPECT_EQ(text, m.text) << dos;
  }
  // Unpacking again overwrites without asking.
  ASSERT_EQ(Lharc(KorvaLzh(0), &code), 0);
  EXPECT_EQ(code, 0);
}

TEST_F(DosExecTest, ExtractorIsStartedWithTheCheckedFileAndNoTerminal) {
  // The group logs the arguments, the working directory and the first three bytes of descriptor 3.
  // `read` succeeds only if standard input delivers a line, and would then add "input" to the log.
  FakeExtractor("{ echo \"$@\"; pwd; head -c 3 /dev/fd/3; echo; read x && echo input; } > \"" +
                fake.path() + "/log\" 2>&1\necho noise; exit 0\n");
  int code = -1;
  ASSERT_EQ(Lharc(KorvaLzh(0), &code), 0);
  EXPECT_EQ(code, 0);
  std::string arch = KorvaLzh(0).substr(0, 3);
  // The archive arrives as an open descriptor instead of a path, and the log ends without "input",
  // so standard input had nothing to give.
  EXPECT_EQ(fake.Read("log"), "xfq /dev/fd/3\n" + c.path() + "/korva\n" + arch + "\n");
}

TEST_F(DosExecTest, ExtractorResultsBecomeLharcExitCodes) {
  struct Case {
    const char* script;
    int code;
  };
  // 0 and 1 pass through unchanged. A higher status such as 255 becomes 2, and so does death by a
  // signal, which has no exit status of its own.
  const Case cases[] = {
      {"exit 0", 0}, {"exit 1", 1}, {"exit 2", 2}, {"exit 255", 2}, {"kill -9 $$", 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    FakeExtractor(std::string(k.script) + "\n");
    int code = -1;
    ASSERT_EQ(Lharc(KorvaLzh(0), &code), 0);
    EXPECT_EQ(code, k.code);
  }
}

TEST_F(DosExecTest, DamagedDataGivesSomeFilesDefective) {
  std::string a0 = KorvaLzh(0);
  // Inside the packed data of the first member (-lh5-).
  size_t data = static_cast<uint8_t>(a0[0]) + 2;
  // XOR with a nonzero value changes the byte whatever it was. The header stays intact, so the
  // archive is accepted and the damage appears as exit code 1, not as a DOS error.
  a0[data + 8] = static_cast<char>(a0[data + 8] ^ 0x5a);
  int code = -1;
  ASSERT_EQ(Lharc(a0, &code), 0);
  EXPECT_EQ(code, 1);
}

TEST_F(DosExecTest, RefusalsUnpackNothing) {
  // The script leaves a marker, so a missing `ran` proves that the refusal came before the
  // extractor was started.
  FakeExtractor("touch \"" + fake.path() + "/ran\"\n");
  struct Case {
    const char* what;
    std::string bytes;
    int error;
  };
  std::string damaged = KorvaLzh(0);
  damaged[1] = static_cast<char>(damaged[1] + 1);
  const Case cases[] = {
      {"a member above the directory", RenamedFirstMember("../KO.EXE"), kDosBadFormat},
      {"an absolute member", RenamedFirstMember("\\KORVA.EX"), kDosBadFormat},
      {"a member with a drive", RenamedFirstMember("C:KORVA.E"), kDosBadFormat},
      {"a member above behind a header the end mark hid", Level2SizeEndingInZero("../KO.EXE"),
       kDosBadFormat},
      {"a header that does not read", damaged, kDosBadFormat},
      {"no archive at all", "This is no archive at all, only text.\r\n", kDosBadFormat},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_FALSE(k.bytes.empty());
    int code = -1;
    EXPECT_EQ(Lharc(k.bytes, &code), k.error);
    // A refusal leaves the exit code untouched, so it still has its starting value.
    EXPECT_EQ(code, -1);
    EXPECT_FALSE(fake.Exists("ran"));
    EXPECT_TRUE(c.Names("korva").empty());
    // From C:\KORVA, ../KO.EXE would land in the root of C:, outside the directory checked above.
    EXPECT_FALSE(c.Exists("ko.exe"));
  }
}

TEST_F(DosExecTest, ProgramsThatCannotBeCarriedOut) {
  int code = -1;
  a.File("OTHER.EXE", "MZ");
  a.File("KORVA.LZH", KorvaLzh(0));
  // The file exists, but it is not LHARC.EXE. The next two calls tell a missing directory from a
  // missing file.
  EXPECT_EQ(Dos_Exec("A:\\OTHER.EXE", {}, &code), kDosBadFormat);
  EXPECT_EQ(Dos_Exec("A:\\NONE\\LHARC.EXE", {"x", "A:\\KORVA.LZH"}, &code), kDosPathNotFound);
  std::remove((a / "LHARC.EXE").c_str());
  EXPECT_EQ(Dos_Exec("A:\\LHARC.EXE", {"x", "A:\\KORVA.LZH"}, &code), kDosFileNotFound);
  a.File("LHARC.EXE", "MZ placeholder");
  // The host's extractor is missing.
  setenv("PATH", fake.path().c_str(), 1);
  // `fake` is empty in this test, so a PATH of that directory alone finds no extractor.
  EXPECT_EQ(Dos_Exec("A:\\LHARC.EXE", {"x", "A:\\KORVA.LZH"}, &code), kDosGeneralFailure);
  EXPECT_EQ(code, -1);
  setenv("PATH", saved_path_.c_str(), 1);
  // LHARC itself fails on what it cannot do.
  EXPECT_EQ(Dos_Exec("A:\\LHARC.EXE", {"a", "A:\\KORVA.LZH", "X"}, &code), 0);
  // Here Dos_Exec itself succeeds: the program counts as run, and its failure is found in the exit
  // code.
  EXPECT_EQ(code, 2);
  EXPECT_EQ(Dos_Exec("A:\\LHARC.EXE", {"x", "A:\\MISSING.LZH"}, &code), 0);
  EXPECT_EQ(code, 2);
  EXPECT_TRUE(c.Names("korva").empty());
}

}  // namespace
