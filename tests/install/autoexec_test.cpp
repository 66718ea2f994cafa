/*
 * Checks the editing of AUTOEXEC.BAT from the inside out: splitting text into lines, extending one
 * PATH line, placing the PATH and QUILLAN lines in a whole text, then editing the file on a mapped
 * drive. The text tests compare strings with literal results. The file tests share a fixture that
 * maps drives A to D to temporary folders. The last two repeat one edit many times, failing a DOS
 * call or interrupting a file open at a later point each time, and accept only the complete old
 * text or the complete new one.
 */
#include "install/autoexec.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_faults.h"
#include "platform/dos/dos_host.h"
#include "temp_drive.h"

namespace {

TEST(AutoexecLines, EachLineKeepsItsEnd) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // Joined again, the pieces must give the input: no line end is dropped or changed, a blank line
  // counts, and a last line without an end is still a line. The last case has an explicit length
  // because of its NUL, and the 1Ah after the final line end becomes a line of its own.
  const Case cases[] = {
      {"", {}},
      {"echo off", {"echo off"}},
      {"a\r\nb\n\nc", {"a\r\n", "b\n", "\n", "c"}},
      {"x\r\n", {"x\r\n"}},
      {std::string("a\0b\n\x1a", 5), {std::string("a\0b\n", 4), "\x1a"}},
  };
  for (const Case& k : cases) EXPECT_EQ(Inst_Autoexec_Lines(k.text), k.lines) << k.text;
}

TEST(AddToPath, LineForms) {
  struct Case {
    const char* line;
    const char* target;
    int result;
    const char* after;
  };
  // The two sides of the length limit. 250 + 8 = 258 is refused with result 1 and the line stays
  // as it was. The other is taken and, with the semicolon and the line end, becomes 5 + 239 + 9 +
  // 2 = 255 bytes.
  const std::string long_line = "PATH " + std::string(243, 'X') + "\r\n";  // 250 bytes
  const std::string just_fits = "PATH " + std::string(239, 'X') + "\r\n";  // 246 + 8 = 254
  // Result 0 covers both an extended line and one that has the target already, whatever its case.
  // A line in small letters gets the target in small letters. An extended line ends in CR LF
  // whatever it had before, blanks at its end go, and a semicolon already there is not doubled.
  const Case cases[] = {
      {"PATH C:\\DOS\r\n", "C:\\KORVA", 0, "PATH C:\\DOS;C:\\KORVA\r\n"},
      {"path=c:\\dos\r\n", "C:\\KORVA", 0, "path=c:\\dos;c:\\korva\r\n"},
      {"  path c:\\dos\n", "C:\\KORVA", 0, "  path c:\\dos;c:\\korva\r\n"},
      {"PATH=\r\n", "C:\\KORVA", 0, "PATH=C:\\KORVA\r\n"},
      {"PATH C:\\DOS;\r\n", "C:\\KORVA", 0, "PATH C:\\DOS;C:\\KORVA\r\n"},
      {"SET PATH=C:\\DOS \t \r\n", "C:\\KORVA", 0, "SET PATH=C:\\DOS;C:\\KORVA\r\n"},
      {"PATH C:\\DOS", "C:\\KORVA", 0, "PATH C:\\DOS;C:\\KORVA\r\n"},
      {"PATH c:\\korva;C:\\DOS\r\n", "C:\\KORVA", 0, "PATH c:\\korva;C:\\DOS\r\n"},
      {"PATH C:\\KORVA2\r\n", "C:\\KORVA", 0, "PATH C:\\KORVA2\r\n"},
      {long_line.c_str(), "C:\\KORVA", 1, long_line.c_str()},
      {just_fits.c_str(), "C:\\KORVA", 0, nullptr},
  };
  for (const Case& k : cases) {
    std::string line = k.line;
    EXPECT_EQ(Inst_Add_To_Path(&line, k.target), k.result) << k.line;
    // A null after stands for just_fits alone, whose expected text is put together below.
    if (k.after) {
      EXPECT_EQ(line, k.after);
    } else {
      EXPECT_EQ(line, "PATH " + std::string(239, 'X') + ";C:\\KORVA\r\n");
    }
  }
}

TEST(EditAutoexecText, WhereTheLinesGo) {
  // The lines the edit adds are in small letters even for a target given in capitals. p is
  // expected only where no PATH line can be extended.
  const std::string q = "set quillan=c:\\korva\r\n";
  const std::string p = "set path=%path%;c:\\korva\r\n";
  const std::string long_path = "PATH " + std::string(243, 'X') + "\r\n";
  struct Case {
    const char* what;
    std::string before, after;
  };
  // The last PATH line is extended, q follows it and older QUILLAN lines go. With no PATH line to
  // extend, p and q go in front of the last three lines if there are more than three, else at the
  // end: five lines split after 2, four after 1, three or fewer get them last. A PATH line that is
  // too long stays and counts as a line like the others.
  const Case cases[] = {
      {"a PATH line", "echo off\r\nPATH C:\\DOS\r\nprompt $p$g\r\n",
       "echo off\r\nPATH C:\\DOS;C:\\KORVA\r\n" + q + "prompt $p$g\r\n"},
      {"lower case", "path=c:\\dos\r\n", "path=c:\\dos;c:\\korva\r\n" + q},
      {"target there already", "PATH C:\\DOS;C:\\KORVA\r\nver\r\n",
       "PATH C:\\DOS;C:\\KORVA\r\n" + q + "ver\r\n"},
      {"nothing after the equals sign", "PATH=\r\n", "PATH=C:\\KORVA\r\n" + q},
      {"old QUILLAN lines", "  SET Quillan=c:\\old\r\nPATH C:\\DOS\r\n\tset QUILLAN=x\r\n",
       "PATH C:\\DOS;C:\\KORVA\r\n" + q},
      {"the last PATH line", "PATH C:\\A\r\nSET PATH=C:\\B\r\nver\r\n",
       "PATH C:\\A\r\nSET PATH=C:\\B;C:\\KORVA\r\n" + q + "ver\r\n"},
      {"five lines without PATH", "1\r\n2\r\n3\r\n4\r\n5\r\n",
       "1\r\n2\r\n" + p + q + "3\r\n4\r\n5\r\n"},
      {"four lines without PATH", "1\r\n2\r\n3\r\n4\r\n", "1\r\n" + p + q + "2\r\n3\r\n4\r\n"},
      {"three lines without PATH", "1\r\n2\r\n3\r\n", "1\r\n2\r\n3\r\n" + p + q},
      {"two lines, the last without a line end", "echo off\r\nver", "echo off\r\nver\r\n" + p + q},
      {"empty file", "", p + q},
      {"too long PATH line at the end", "echo off\r\n" + long_path,
       "echo off\r\n" + long_path + p + q},
      {"too long PATH line before three others", long_path + "1\r\n2\r\n3\r\n",
       long_path + p + q + "1\r\n2\r\n3\r\n"},
      {"PATH line with the target, no line end", "ver\r\nPATH C:\\KORVA",
       "ver\r\nPATH C:\\KORVA\r\n" + q},
      {"PATH shown, not set", "PATH\r\nver\r\n", "PATH\r\nver\r\n" + p + q},
      {"only QUILLAN lines", "set quillan=a\r\nset quillan=b\r\n", p + q},
  };
  for (const Case& k : cases)
    EXPECT_EQ(Inst_Edit_Autoexec_Text(k.before, "C:\\KORVA"), k.after) << k.what;
}

TEST(EditAutoexecText, NewFile) {
  // With no earlier file the path line holds the target alone, without %path%.
  EXPECT_EQ(Inst_New_Autoexec_Text("D:\\APPS\\KORVA"),
            "echo off\r\nset path=d:\\apps\\korva\r\nset quillan=d:\\apps\\korva\r\n");
}

class AutoexecFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string msg;
    std::string drives = "A=" + a.path() + ";B=" + b.path() + ";C=" + c.path() + ";D=" + d.path();
    ASSERT_EQ(Dos_InitFrom(drives.c_str(), "", c.path(), &msg), 0) << msg;
  }
  // Runs even when an ASSERT leaves a test early, so a fault still armed cannot reach the next
  // test.
  void TearDown() override { Dos_ClearFaults(); }
  TempDir a, b, c, d;
};

TEST_F(AutoexecFileTest, WhichFileIsEdited) {
  struct Case {
    const char* target;
    const char* file;
  };
  // A target on A, B or C uses that drive's own file; one on D goes to the file on C.
  const Case cases[] = {{"A:\\KORVA", "A:\\AUTOEXEC.BAT"},
                        {"b:\\korva", "B:\\AUTOEXEC.BAT"},
                        {"C:\\KORVA", "C:\\AUTOEXEC.BAT"},
                        {"D:\\KORVA", "C:\\AUTOEXEC.BAT"}};
  for (const Case& k : cases) EXPECT_EQ(Inst_Autoexec_Path(k.target), k.file);
  b.File("AUTOEXEC.BAT", "PATH B:\\\r\n");
  c.File("AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
  EXPECT_EQ(Inst_Edit_Autoexec("B:\\KORVA"), 0);
  EXPECT_EQ(b.Read("AUTOEXEC.BAT"), "PATH B:\\;B:\\KORVA\r\nset quillan=b:\\korva\r\n");
  EXPECT_EQ(Inst_Edit_Autoexec("D:\\KORVA"), 0);
  EXPECT_EQ(c.Read("AUTOEXEC.BAT"), "PATH C:\\DOS;D:\\KORVA\r\nset quillan=d:\\korva\r\n");
  // Nothing but the edited file may remain, so a temporary left behind fails here.
  EXPECT_EQ(c.Names(), std::vector<std::string>{"AUTOEXEC.BAT"});
}

TEST_F(AutoexecFileTest, MissingFileIsCreated) {
  // Result 1 tells that the file was created; 0 is an edited file and 2 a failure that kept the
  // old one.
  EXPECT_EQ(Inst_Edit_Autoexec("C:\\KORVA"), 1);
  EXPECT_EQ(c.Read("autoexec.bat"), "echo off\r\nset path=c:\\korva\r\nset quillan=c:\\korva\r\n");
}

TEST_F(AutoexecFileTest, ReadOnlyFileIsEditedAndStaysReadOnly) {
  c.File("AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
  ASSERT_EQ(Dos_SetAttr("C:\\AUTOEXEC.BAT", kDosAttrReadOnly), 0);
  EXPECT_EQ(Inst_Edit_Autoexec("C:\\KORVA"), 0);
  EXPECT_EQ(c.Read("AUTOEXEC.BAT"), "PATH C:\\DOS;C:\\KORVA\r\nset quillan=c:\\korva\r\n");
  // The attribute is read back because an edit that replaces the file could lose it.
  uint8_t attrib = 0;
  ASSERT_EQ(Dos_GetAttr("C:\\AUTOEXEC.BAT", &attrib), 0);
  EXPECT_TRUE(attrib & kDosAttrReadOnly);
}

TEST_F(AutoexecFileTest, EveryFailureLeavesTheOldFileAsItWas) {
  const std::string old = "@echo off\r\nPATH C:\\DOS\r\nset quillan=c:\\old\r\nver\r\n";
  const std::string edited =
      "@echo off\r\nPATH C:\\DOS;C:\\KORVA\r\nset quillan=c:\\korva\r\nver\r\n";
  for (bool read_only : {false, true}) {
    c.File("AUTOEXEC.BAT", old);
    chmod((c / "AUTOEXEC.BAT").c_str(), read_only ? 0444 : 0644);
    Dos_CountCalls();
    // A run without faults shows how many calls of each kind the edit makes. The loops below then
    // fail each of them in turn: a kind called 3 times gives nth 1 to 3 with two errors each, six
    // edits.
    ASSERT_EQ(Inst_Edit_Autoexec("C:\\KORVA"), 0);
    long counts[kDosCallKinds];
    for (int k = 0; k < kDosCallKinds; ++k) counts[k] = Dos_Calls(static_cast<Dos_Call>(k));
    Dos_ClearFaults();
    int failures = 0;
    for (int k = 0; k < kDosCallKinds; ++k) {
      for (long nth = 1; nth <= counts[k]; ++nth) {
        for (int err : {ENOSPC, EIO}) {
          SCOPED_TRACE("kind " + std::to_string(k) + " call " + std::to_string(nth));
          // Each round starts afresh, since the one before may have left an edited file or a
          // temporary. The mode is set after the content, as the file has to be writable until
          // then.
          for (const std::string& name : c.Names()) std::remove((c / name).c_str());
          c.File("AUTOEXEC.BAT", old);
          chmod((c / "AUTOEXEC.BAT").c_str(), read_only ? 0444 : 0644);
          Dos_InjectFault(static_cast<Dos_Call>(k), nth, err);
          int result = Inst_Edit_Autoexec("C:\\KORVA");
          // Asked before the faults are cleared, while the answer still belongs to this round.
          bool fired = Dos_FaultFired();
          Dos_ClearFaults();
          std::string now = c.Read("AUTOEXEC.BAT");
          // A fault need not make the edit fail. If it reports 0 the whole new text must be there,
          // and if it reports 2 the old one.
          if (result == 2) {
            ++failures;
            EXPECT_EQ(now, old);
          } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(now, edited);
          }
          // A failure is accepted only if the planned fault was really hit.
          EXPECT_TRUE(fired || result == 0);
          struct stat st;
          ASSERT_EQ(stat((c / "AUTOEXEC.BAT").c_str(), &st), 0);
          // The owner's write bit stands for the read-only attribute here: it must be as the round
          // set it, whether the edit succeeded or not.
          EXPECT_EQ((st.st_mode & S_IWUSR) == 0, read_only);
          // No temporary is left beside it, unless the old file is kept
          // under one after the new one was in place.
          if (result == 2) {
            EXPECT_EQ(c.Names(), std::vector<std::string>{"AUTOEXEC.BAT"});
          }
          for (const std::string& name : c.Names()) {
            if (name != "AUTOEXEC.BAT") {
              EXPECT_EQ(c.Read(name), old);
            }
          }
        }
      }
    }
    // Without one real failure the checks for the old text would have passed without being run.
    EXPECT_GT(failures, 0);
  }
}

// Ctrl-C with no handler ends the program where it is: at every file open
// of the edit the old file or the whole new one is there, nothing between.
long g_opens_left = 0;
// The counter passes zero once and then goes negative, so just the nth open raises the signal,
// before that file is opened.
void InterruptAtOpen(const std::string&) {
  if (--g_opens_left == 0) raise(SIGINT);
}

TEST_F(AutoexecFileTest, InterruptAnywhereLeavesOldOrNewFile) {
  const std::string old = "PATH C:\\DOS\r\nver\r\n";
  const std::string edited = "PATH C:\\DOS;C:\\KORVA\r\nset quillan=c:\\korva\r\nver\r\n";
  int interrupted = 0;
  // Each round lets the edit get one open further. If it makes five opens, rounds 1 to 5 are
  // killed and round 6 exits and ends the loop; 100 only bounds it.
  for (long nth = 1; nth < 100; ++nth) {
    SCOPED_TRACE("open " + std::to_string(nth));
    for (const std::string& name : c.Names()) std::remove((c / name).c_str());
    c.File("AUTOEXEC.BAT", old);
    // The signal ends a whole process, so the edit runs in a child. The counter and the hook are
    // set in the child's copy of memory, and the parent has nothing to undo.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The default action must be in force, or an inherited handler or an ignored signal would
      // let the child run on.
      signal(SIGINT, SIG_DFL);
      g_opens_left = nth;
      dos_host::g_before_open = InterruptAtOpen;
      // Leaves at once with the edit's result as the status, so the child neither runs exit
      // handlers nor writes out buffered test output a second time.
      _exit(Inst_Edit_Autoexec("C:\\KORVA"));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::string now = c.Read("AUTOEXEC.BAT");
    EXPECT_TRUE(now == old || now == edited) << now;
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(now, edited);
      break;  // the edit got through before the nth open
    }
    // The child must have died of the raised signal, not of a crash in the edit.
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    ++interrupted;
    // What a crash leaves is a hidden temporary, never under the real name.
    for (const std::string& name : c.Names()) {
      if (name != "AUTOEXEC.BAT") {
        EXPECT_EQ(name.rfind(".dos-", 0), 0u) << name;
      }
    }
  }
  // Shows that the hook was reached at several opens; otherwise the first round could exit
  // normally and prove nothing about interrupts.
  EXPECT_GT(interrupted, 2);
}

}  // namespace
