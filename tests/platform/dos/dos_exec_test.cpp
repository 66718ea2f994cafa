#include "platform/dos/dos_exec.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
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
  // The layer makes lower-case names; DOS finds them in any case.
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

TEST_F(DosExecTest, NoOutsideProgramIsStarted) {
  FakeExtractor("touch \"" + fake.path() + "/ran\"\nexit 0\n");
  int code = -1;
  ASSERT_EQ(Lharc(KorvaLzh(1), &code), 0);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(fake.Exists("ran"));
  EXPECT_EQ(c.Read("korva/readme.txt"), KorvaFiles()[1].text);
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

std::vector<std::string> HostNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  return names;
}

std::string Le16(unsigned v) {
  return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}

// Every entry below `dir` (host path), each a plain file or directory of
// ordinary mode and owned by the user who unpacked it.
void ExpectOrdinary(const std::string& dir, mode_t mask, const std::string& skip) {
  for (const std::string& name : HostNames(dir)) {
    std::string path = dir + "/" + name;
    if (path == skip) continue;
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_uid, geteuid()) << path;
    EXPECT_EQ(st.st_gid, getegid()) << path;
    if (S_ISDIR(st.st_mode)) {
      EXPECT_EQ(st.st_mode & 07777, 0777 & ~mask) << path;
      ExpectOrdinary(path, mask, skip);
    } else {
      EXPECT_TRUE(S_ISREG(st.st_mode)) << path;
      EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << path;
    }
  }
}

// Archives made to write where they must not, or to give their files modes,
// owners or kinds a DOS archive cannot hold. Whatever is unpacked lands below
// the current directory through no link, with an ordinary mode and owner.
TEST_F(DosExecTest, HostileArchivesWriteOnlyOrdinaryFilesInsideTheDirectory) {
  TempDir elsewhere;
  mode_t mask = umask(0);
  umask(mask);
  const std::string link = c / "korva/bin";  // the name a new BIN gets
  struct Case {
    const char* what;
    std::string archive;
    bool link_in_target;  // C:\KORVA\BIN is a link to a folder outside the drive
    int error;            // of Dos_Exec; 0: LHARC ran, with `code`
    int code;
    const char* unpacked;  // a file that is unpacked (host path below korva), or ""
  };
  const Case cases[] = {
      {"an ordinary archive", KorvaLzh(2), false, 0, 0, "korva.exe"},
      {"a member through a link in the target", LzhOf(2, {{"BIN/EVIL.TXT", "evil\r\n"}}), true, 0,
       2, ""},
      {"a setuid mode header", Level2WithExtended(KorvaLzh(2), "\x50" + Le16(0104777)), false, 0, 0,
       "korva.exe"},
      {"a uid and gid header", Level2WithExtended(KorvaLzh(2), "\x51" + Le16(4321) + Le16(1234)),
       false, 0, 0, "korva.exe"},
      {"a link member", Level2WithExtended(KorvaLzh(2), "\x50" + Le16(0120777)), false,
       kDosBadFormat, -1, ""},
      {"a device member", Level2WithExtended(KorvaLzh(2), "\x50" + Le16(0020666)), false,
       kDosBadFormat, -1, ""},
      {"a FIFO member", Level2WithExtended(KorvaLzh(2), "\x50" + Le16(0010666)), false,
       kDosBadFormat, -1, ""},
      {"a member above the directory", RenamedFirstMember("../KO.EXE"), false, kDosBadFormat, -1,
       ""},
      {"an absolute member", RenamedFirstMember("/KORVA.EX"), false, kDosBadFormat, -1, ""},
      {"a member with a drive", RenamedFirstMember("C:KORVA.E"), false, kDosBadFormat, -1, ""},
      {"a member above behind a header the end mark hid", Level2SizeEndingInZero("../KO.EXE"),
       false, kDosBadFormat, -1, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_FALSE(k.archive.empty());
    for (const std::string& name : c.Names("korva"))
      std::filesystem::remove_all(c / ("korva/" + name));
    if (k.link_in_target) {
      ASSERT_EQ(symlink(elsewhere.path().c_str(), link.c_str()), 0);
    }
    int code = -1;
    EXPECT_EQ(Lharc(k.archive, &code), k.error);
    EXPECT_EQ(code, k.code);
    EXPECT_TRUE(elsewhere.Names().empty());
    EXPECT_EQ(c.Names(), std::vector<std::string>{"korva"});
    EXPECT_FALSE(a.Exists("ko.exe"));
    if (*k.unpacked) {
      EXPECT_TRUE(c.Exists(std::string("korva/") + k.unpacked));
    }
    if (k.error) {
      EXPECT_TRUE(c.Names("korva").empty());
    }
    ExpectOrdinary(c / "korva", mask, link);
  }
}

// What LHARC reports for members it cannot put in place, and what stays.
TEST_F(DosExecTest, MembersThatCannotBePlaced) {
  std::string a0 = KorvaLzh(0);
  std::string flipped = a0;
  size_t data = static_cast<uint8_t>(flipped[0]) + 2;
  flipped[data + 8] = static_cast<char>(flipped[data + 8] ^ 0x5a);
  struct Case {
    const char* what;
    std::string archive;
    std::function<void()> before;
    int code;
    std::vector<std::string> names;  // of korva afterwards
    std::string readme;              // korva/readme.txt afterwards
  };
  const Case cases[] = {
      {"a member whose data is damaged",
       flipped,
       [] {},
       1,
       {"readme.txt", "sub"},
       KorvaFiles()[1].text},
      {"the last member cut short",
       a0.substr(0, a0.size() - 6),
       [] {},
       1,
       {"korva.exe", "readme.txt", "sub"},
       KorvaFiles()[1].text},
      {"a member over a read-only file",
       a0,
       [&] {
         c.File("korva/readme.txt", "mine");
         chmod((c / "korva/readme.txt").c_str(), 0444);
       },
       2,
       {"korva.exe", "readme.txt"},
       "mine"},
      {"a member where a directory is",
       a0,
       [&] { c.Dir("korva/korva.exe"); },
       2,
       {"korva.exe"},
       "<missing>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (const std::string& name : c.Names("korva"))
      std::filesystem::remove_all(c / ("korva/" + name));
    k.before();
    int code = -1;
    ASSERT_EQ(Lharc(k.archive, &code), 0);
    EXPECT_EQ(code, k.code);
    EXPECT_EQ(c.Names("korva"), k.names);
    // What is there is whole: the member as packed, or the file as it was.
    EXPECT_EQ(c.Read("korva/readme.txt"), k.readme);
    chmod((c / "korva/readme.txt").c_str(), 0644);
  }
}

TEST_F(DosExecTest, ProgramsThatCannotBeCarriedOut) {
  int code = -1;
  a.File("OTHER.EXE", "MZ");
  a.File("KORVA.LZH", KorvaLzh(0));
  EXPECT_EQ(Dos_Exec("A:\\OTHER.EXE", {}, &code), kDosBadFormat);
  EXPECT_EQ(Dos_Exec("A:\\NONE\\LHARC.EXE", {"x", "A:\\KORVA.LZH"}, &code), kDosPathNotFound);
  std::remove((a / "LHARC.EXE").c_str());
  EXPECT_EQ(Dos_Exec("A:\\LHARC.EXE", {"x", "A:\\KORVA.LZH"}, &code), kDosFileNotFound);
  a.File("LHARC.EXE", "MZ placeholder");
  // LHARC itself fails on what it cannot do.
  EXPECT_EQ(Dos_Exec("A:\\LHARC.EXE", {"a", "A:\\KORVA.LZH", "X"}, &code), 0);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(Dos_Exec("A:\\LHARC.EXE", {"x", "A:\\MISSING.LZH"}, &code), 0);
  EXPECT_EQ(code, 2);
  EXPECT_TRUE(c.Names("korva").empty());
}

}  // namespace
