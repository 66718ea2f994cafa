// Restoring over what is there: each existing file is asked about, an
// answer of n keeps the old file and the container, and nothing the user
// did not agree to is replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "container/records.h"
#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_drives.h"
#include "tests/protect/unprotect_fixture.h"

namespace {

// Too long for an 8.3 name, so the reports show its alias QUARTE~1.ODS while the checks on disk
// use this name.
const char* const kReport = "Quarterly Report 2026.ods";

// The file that meets an existing one is stored first; NOTES.TXT and SUB come after it and show
// whether the walk went on.
Stored Project() {
  return Dir_Of(
      "PROJEC~1", "Project Beta",
      {File_Of("QUARTE~1.ODS", kReport, "new sums"), File_Of("NOTES.TXT", "notes.txt", "n"),
       Dir_Of("SUB", "sub", {File_Of("DEEP.BIN", "deep.bin", "deep")})});
}

class Unprotect_Questions : public Unprotect_Test {
 protected:
  // D:\X\Project Beta with one file of its own and `existing` holding "old".
  void Existing(const std::string& existing) {
    d.Dir("X");
    d.Dir("X/Project Beta");
    // Project() stores no such file, so it has to survive whatever the answer is.
    d.File("X/Project Beta/mine.txt", "mine");
    d.File("X/Project Beta/" + existing, "old");
  }
};

// Each round puts one old file in the way of the report, gives one answer, and checks the
// messages, the files and the container together.
TEST_F(Unprotect_Questions, AnswersDecideFileByFile) {
  const struct {
    const char* what;
    const char* existing;  // host name of the file there
    const char* answers;
    Op_Outcome outcome;
    bool replaced;
    const char* tail;  // the report's last lines
  } cases[] = {
      {"y replaces", kReport, "y", Op_Outcome::kDone, true, "Done UnProtecting C:\\T.CLF.\n"},
      {"n keeps it and the container", kReport, "n", Op_Outcome::kDone, false,
       "Done UnProtecting C:\\T.CLF.\nC:\\T.CLF kept: some stored files were skipped.\n"},
      {"Esc stops", kReport, "e", Op_Outcome::kAborted, false,
       "\nFile Exists, OverWrite? (y/N)User Aborted...\nUser Aborted...\n"},
      // DOS compares names without case: the twin is the same file to it.
      {"y replaces a twin in case", "QUARTERLY report 2026.ODS", "y", Op_Outcome::kDone, true,
       "Done UnProtecting C:\\T.CLF.\n"},
      // Another long name behind the same alias: asked, as DOS sees one name.
      {"n keeps another file under the alias", "Quarterly Summary.ods", "n", Op_Outcome::kDone,
       false, "C:\\T.CLF kept: some stored files were skipped.\n"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    // Target and container are both rebuilt per round: a completed restore deletes the container,
    // and files left behind would raise further questions.
    Clear_Target();
    Existing(t.existing);
    Make_Container(CFS_FORMAT_SECURE, CFS_KIND_TREE, Project());
    const std::string before = Container_Bytes();
    messages = {};
    question.answers = t.answers;
    Op_Outcome outcome;
    // The result is 1 even after Esc, because the container was opened; how the restore ended is
    // told by the outcome alone.
    EXPECT_EQ(Run(&outcome), 1);
    EXPECT_EQ(outcome, t.outcome) << messages.text;
    // A scripted 'e' counts as used too. A second question would find no answer and act as Esc,
    // which the outcome check catches in the y and n cases.
    EXPECT_EQ(question.next, 1u);
    const std::string& text = messages.text;
    // Compares only the end of the report. With a 28-character tail and 100 characters of text it
    // starts at 72; the min keeps a text shorter than the tail from wrapping the subtraction.
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), std::strlen(t.tail))), t.tail);
    EXPECT_NE(text.find("UnProtecting D:\\X\\PROJEC~1\\QUARTE~1.ODS ...\n"
                        "\nFile Exists, OverWrite? (y/N)"),
              std::string::npos)
        << text;
    EXPECT_EQ(d.Read("X/Project Beta/mine.txt"), "mine");
    if (t.replaced) {
      EXPECT_EQ(d.Read(std::string("X/Project Beta/") + kReport), "new sums");
      // For the twin in case, the old spelling must be gone once the stored one is there. The
      // first case uses the same name for both, so its file is meant to exist.
      EXPECT_FALSE(d.Exists(std::string("X/Project Beta/") + t.existing) &&
                   std::string(t.existing) != kReport);
      EXPECT_NE(text.find(" ... UnProtecting...\n"), std::string::npos);
    } else {
      EXPECT_EQ(d.Read(std::string("X/Project Beta/") + t.existing), "old");
    }
    const bool done = t.outcome == Op_Outcome::kDone;
    // Skipping one file does not end the walk: the files after it are expected after n as well as
    // after y.
    if (done) {
      EXPECT_EQ(d.Read("X/Project Beta/sub/deep.bin"), "deep");
      EXPECT_EQ(d.Read("X/Project Beta/notes.txt"), "n");
    }
    if (!t.replaced) {
      EXPECT_NE(text.find(done ? " ... skipping\n ... skipped\n" : "User Aborted"),
                std::string::npos);
      // One skipped file is enough to keep the container, byte for byte, since it then holds the
      // only copy of that content.
      EXPECT_TRUE(Container_Bytes() == before);
    } else {
      EXPECT_FALSE(c.Exists("t.clf"));
    }
  }
}

// The user agrees to the overwrite and the file still cannot be replaced: the restore fails and
// the container stays.
TEST_F(Unprotect_Questions, WhatDosCannotOverwriteFailsThatFile) {
  const struct {
    const char* what;
    bool read_only;  // the existing file; else a directory of its name
    const char* line;
  } cases[] = {
      {"read-only file", true,
       "Error: D:\\X\\PROJEC~1\\QUARTE~1.ODS is read-only and cannot be overwritten.\n"},
      {"directory", false,
       "Error: D:\\X\\PROJEC~1\\QUARTE~1.ODS is a directory and cannot be overwritten.\n"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    Clear_Target();
    d.Dir("X");
    d.Dir("X/Project Beta");
    const std::string path = std::string("X/Project Beta/") + kReport;
    if (t.read_only) {
      d.File(path, "old");
      // Taking away the host's write permission is what makes the file read-only to DOS.
      chmod((d / path).c_str(), 0444);
    } else {
      d.Dir(path);
    }
    Make_Container(CFS_FORMAT_SECURE, CFS_KIND_TREE, Project());
    const std::string before = Container_Bytes();
    messages = {};
    question.answers = "y";
    Op_Outcome outcome;
    EXPECT_EQ(Run(&outcome), 1);
    EXPECT_EQ(outcome, Op_Outcome::kFailed);
    // The three parts must follow each other directly, so no later file is reported between the
    // failure and the closing line.
    EXPECT_NE(messages.text.find(std::string("(y/N)") + t.line + "Error UnProtecting C:\\T.CLF.\n"),
              std::string::npos)
        << messages.text;
    // The directory case has no old content to read, so it compares "old" with itself.
    EXPECT_EQ(t.read_only ? d.Read(path) : "old", "old");
    EXPECT_TRUE(Container_Bytes() == before);
    chmod((d / path).c_str(), 0644);
  }
}

TEST_F(Unprotect_Questions, StoredDirectoryOverAFileEndsTheWalk) {
  d.Dir("X");
  d.File("X/Project Beta", "a file");
  Make_Container(CFS_FORMAT_SECURE, CFS_KIND_TREE, Project());
  Op_Outcome outcome;
  EXPECT_EQ(Run(&outcome), 1);
  EXPECT_EQ(outcome, Op_Outcome::kFailed);
  // The whole report is compared: there is no question and no line for any stored file, so the
  // walk ended at the top directory.
  EXPECT_EQ(messages.text,
            "UnProtecting PROJEC~1\\*.* :\n"
            "Error: Unable to make directory (PROJEC~1).\n"
            "Name is already ion use by a file\n"
            "Error UnProtecting C:\\T.CLF.\n");
  EXPECT_EQ(d.Read("X/Project Beta"), "a file");
  EXPECT_TRUE(c.Exists("t.clf"));
}

// The question is turned round here: y means abort and gives kFailed, n goes on but skips the
// file, and Esc gives kAborted. The container survives all three.
TEST_F(Unprotect_Questions, OverTheContainerItself) {
  const struct {
    const char* answers;
    Op_Outcome outcome;
    const char* tail;
  } cases[] = {
      {"n", Op_Outcome::kDone,
       " ... skipping\n ... skipped\nDone UnProtecting C:\\T.CLF.\n"
       "C:\\T.CLF kept: some stored files were skipped.\n"},
      {"y", Op_Outcome::kFailed, "Error UnProtecting C:\\T.CLF.\n"},
      {"e", Op_Outcome::kAborted, "User Aborted...\n"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.answers);
    // A one-file container of a file stored as T.CLF, restored into its own directory.
    Make_Container(CFS_FORMAT_SECURE, CFS_KIND_FILE, File_Of("T.CLF", "t.clf", "stored"));
    const std::string before = Container_Bytes();
    messages = {};
    question.answers = t.answers;
    // Run would change to D:\X, so this test selects C: (2, counting from A: as 0) and its root,
    // and rewinds the scripts itself.
    Dos_SelectDisk(2);
    EXPECT_EQ(Dos_ChDir("C:\\"), 0);
    User_Io io;
    io.messages = &messages;
    io.console = &console;
    io.question = &question;
    io.password = &password;
    password.next = question.next = 0;
    Op_Outcome outcome;
    EXPECT_EQ(CFS_Unprotect(io, &outcome), 1);
    EXPECT_EQ(outcome, t.outcome);
    EXPECT_EQ(messages.text, std::string("UnProtecting C:\\T.CLF ...\n"
                                         "Warning: Tried to UnProtect C:\\T.CLF over the Cofferlok."
                                         "\nDo you wish to Abort the Unprotection? (y/N)") +
                                 t.tail);
    EXPECT_TRUE(Container_Bytes() == before);
    // Nothing else may be left beside the container, such as a partly written file.
    EXPECT_EQ(c.Names(), std::vector<std::string>{"t.clf"});
  }
}

// Two wrong passwords are reported and the third opens the container; in the second half the
// source gives up after one.
TEST_F(Unprotect_Questions, PasswordIsAskedUntilItFitsOrTheUserGivesUp) {
  Make_Container(CFS_FORMAT_SECURE, CFS_KIND_FILE, File_Of("A.TXT", "a.txt", "a"));
  password.given = {"wrong", "also wrong", kPassword};
  Op_Outcome outcome;
  EXPECT_EQ(Run(&outcome), 1);
  EXPECT_EQ(outcome, Op_Outcome::kDone);
  EXPECT_EQ(password.wrong, 2);
  EXPECT_EQ(d.Read("X/a.txt"), "a");

  Make_Container(CFS_FORMAT_SECURE, CFS_KIND_FILE, File_Of("B.TXT", "b.txt", "b"));
  password.given = {"wrong"};  // then Esc
  messages = {};
  // Giving up returns 0 where an opened container returns 1, and the report is still closed once.
  EXPECT_EQ(Run(&outcome), 0);
  EXPECT_EQ(outcome, Op_Outcome::kFailed);
  EXPECT_EQ(messages.text, "Error openning C:\\T.CLF for reading.\n");
  EXPECT_EQ(messages.ends, 1);
  // Only the file from the first half is there; B.TXT was never restored.
  EXPECT_EQ(d.Names("X"), std::vector<std::string>{"a.txt"});
  EXPECT_TRUE(c.Exists("t.clf"));
}

// The files come back and the outcome is kDone although the container stays; only the report's
// last line says why.
TEST_F(Unprotect_Questions, ContainerThatCannotGoIsKeptAndSaidSo) {
  const struct {
    const char* what;
    bool read_only;
    bool grows;  // while the restore waits for an answer
    const char* line;
  } cases[] = {
      {"read-only", true, false, "C:\\T.CLF kept: it could not be deleted.\n"},
      {"changed meanwhile", false, true, "C:\\T.CLF kept: it changed while it was restored.\n"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    Clear_Target();
    d.Dir("X");
    // The old file forces a question, which gives on_ask a moment in the middle of the restore to
    // change the container.
    d.File("X/a.txt", "old");
    Make_Container(CFS_FORMAT_LEGACY, CFS_KIND_FILE, File_Of("A.TXT", "", "a"));
    if (t.read_only) chmod(container_host().c_str(), 0444);
    const std::string host = container_host();
    // Captures the round's own variables by reference, so it is set anew in each round and must
    // not run after it.
    question.on_ask = [&] {
      if (!t.grows) return;
      FILE* f = std::fopen(host.c_str(), "ab");
      std::fputc('x', f);
      std::fclose(f);
    };
    question.answers = "y";
    messages = {};
    Op_Outcome outcome;
    EXPECT_EQ(Run(&outcome), 1);
    EXPECT_EQ(outcome, Op_Outcome::kDone);
    EXPECT_EQ(messages.text.substr(messages.text.find("Done")),
              std::string("Done UnProtecting C:\\T.CLF.\n") + t.line);
    EXPECT_TRUE(c.Exists("t.clf"));
    EXPECT_EQ(d.Read("X/a.txt"), "a");
    // Without write permission, Make_Container could not reopen the same file for writing in the
    // next round.
    chmod(host.c_str(), 0644);
  }
}

}  // namespace
